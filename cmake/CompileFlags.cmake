# Warnings and sanitizers for every target of the project, in one place.
add_library(limer_flags INTERFACE)
target_compile_options(limer_flags INTERFACE -Wall -Wextra -Wshadow -Wconversion)
# GCC 12's optimiser warns inside libstdc++ itself at -O3: a std::string
# moved as part of a std::variant "may be used uninitialized", and a
# std::string concatenation's memcpy "may overlap". Both point into the
# library's own code (our values are initialised and do not overlap); the
# Debug build keeps both warnings for our own code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(limer_flags INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized -Wno-restrict>)
endif()
if(LIMER_WERROR)
  target_compile_options(limer_flags INTERFACE -Werror)
endif()
if(LIMER_SANITIZE)
  target_compile_options(limer_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(limer_flags INTERFACE -fsanitize=address,undefined)
endif()
if(LIMER_TSAN)
  # The device worker is the one other thread; ThreadSanitizer watches what
  # it shares with the window.
  target_compile_options(limer_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(limer_flags INTERFACE -fsanitize=thread)
endif()
