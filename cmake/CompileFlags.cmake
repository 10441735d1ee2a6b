# Warnings and sanitizers for every target of the project, in one place.
add_library(limer_flags INTERFACE)
target_compile_options(limer_flags INTERFACE -Wall -Wextra -Wshadow -Wconversion)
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
