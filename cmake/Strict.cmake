# One interface target carries the language standard, the warnings and Qt's safety
# defines; every target of the project links it.
add_library(glowmere_strict INTERFACE)
target_compile_features(glowmere_strict INTERFACE cxx_std_20)
target_compile_options(glowmere_strict INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
if(GLOWMERE_WERROR)
  target_compile_options(glowmere_strict INTERFACE -Werror)
endif()
target_compile_definitions(glowmere_strict INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_FOREACH)
if(GLOWMERE_SANITIZE)
  target_compile_options(glowmere_strict INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(glowmere_strict INTERFACE -fsanitize=address,undefined)
endif()
if(GLOWMERE_TSAN)
  if(GLOWMERE_SANITIZE)
    message(FATAL_ERROR "GLOWMERE_TSAN and GLOWMERE_SANITIZE exclude each other")
  endif()
  target_compile_options(glowmere_strict INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(glowmere_strict INTERFACE -fsanitize=thread)
endif()
