# The hardening Debian builds its packages with (dpkg-buildflags with hardening=+all), for every
# build that carries no sanitizer: the program parses pictures and EXIF data from anywhere. The
# sanitizer and fuzz builds keep their own instrumentation, which these flags would get in the way
# of (ASan and the fortified functions intercept the same calls).
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(ORVINDEL_HARDENED OFF)
if(NOT ORVINDEL_SANITIZE AND NOT ORVINDEL_FUZZ)
  set(ORVINDEL_HARDENED ON)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  # Not every architecture or compiler has these two.
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "orvindel_has${flag}" result)
    check_cxx_compiler_flag(${flag} ${result})
    if(${result})
      add_compile_options(${flag})
    endif()
  endforeach()
  # The fortified functions need the optimiser; an unoptimised build would only be warned.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
