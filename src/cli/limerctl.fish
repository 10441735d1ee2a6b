# fish completion for limerctl
set -l commands list read apply clock erase initialise help
complete -c limerctl -f

complete -c limerctl -n "not __fish_seen_subcommand_from $commands" -a list -d 'List the instruments present'
complete -c limerctl -n "not __fish_seen_subcommand_from $commands" -a read -d "Read one instrument's settings into a profile"
complete -c limerctl -n "not __fish_seen_subcommand_from $commands" -a apply -d 'Apply a profile, or run the station'
complete -c limerctl -n "not __fish_seen_subcommand_from $commands" -a clock -d "Show or set the instrument's clock"
complete -c limerctl -n "not __fish_seen_subcommand_from $commands" -a erase -d 'Erase the data logger memory'
complete -c limerctl -n "not __fish_seen_subcommand_from $commands" -a initialise -d 'Write the factory defaults'
complete -c limerctl -n "not __fish_seen_subcommand_from $commands" -a help -d 'Show the help'

complete -c limerctl -l serial -x -d 'The instrument of this USB serial number'
complete -c limerctl -l path -x -d 'The instrument at this device path'
complete -c limerctl -l report-trace -r -F -d 'Append every report to FILE'
complete -c limerctl -l json -d 'Machine-readable output'
complete -c limerctl -l simulate -d 'Simulated instruments instead of USB'
complete -c limerctl -s h -l help -d 'Show the help'
complete -c limerctl -l version -d 'Show the version'

complete -c limerctl -n "__fish_seen_subcommand_from read" -a "logger wifi calibration instrument"
complete -c limerctl -n "__fish_seen_subcommand_from read" -s o -l output -r -F -d 'Write the profile to FILE'
complete -c limerctl -n "__fish_seen_subcommand_from read" -l with-password -d 'Keep the network password'
complete -c limerctl -n "__fish_seen_subcommand_from read" -l calibration -d 'Also the calibration and number'
complete -c limerctl -n "__fish_seen_subcommand_from apply" -F -d 'Profile'
complete -c limerctl -n "__fish_seen_subcommand_from apply" -l each -d 'Provisioning station'
complete -c limerctl -n "__fish_seen_subcommand_from apply" -l record -r -F -d 'CSV record FILE'
complete -c limerctl -n "__fish_seen_subcommand_from apply" -l count -x -d 'Stop after N instruments'
complete -c limerctl -n "__fish_seen_subcommand_from apply" -l copy-calibration -d 'Calibration to any instrument'
complete -c limerctl -n "__fish_seen_subcommand_from clock" -l sync -d "Set it to the computer's first"
complete -c limerctl -n "__fish_seen_subcommand_from erase initialise" -l yes -d 'Yes, destroy data'
complete -c limerctl -n "__fish_seen_subcommand_from help" -a "$commands"
