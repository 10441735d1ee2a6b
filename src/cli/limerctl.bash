# bash completion for limerctl
_limerctl()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="list read apply clock erase initialise help"
    local global="--serial --path --report-trace --json --simulate --help --version"

    case $prev in
        --report-trace | --record | -o | --output)
            compopt -o filenames
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
        --serial | --path | --count)
            return
            ;;
    esac

    # The command is the first word that is neither a global option nor its value.
    local command="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --serial | --path | --report-trace) ((i++)) ;;
            -*) ;;
            *)
                command=${COMP_WORDS[i]}
                break
                ;;
        esac
    done

    local options words=""
    case $command in
        "") options="" words=$commands ;;
        list) options="" ;;
        read) options="-o --output --with-password --calibration" words="logger wifi calibration instrument" ;;
        apply) options="--each --record --count --copy-calibration" ;;
        clock) options="--sync" ;;
        erase | initialise) options="--yes" ;;
        help) words=$commands ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options $global" -- "$cur"))
    elif [[ $command == apply ]]; then
        compopt -o filenames
        COMPREPLY=($(compgen -f -- "$cur"))
    else
        COMPREPLY=($(compgen -W "$words" -- "$cur"))
    fi
}
complete -F _limerctl limerctl
