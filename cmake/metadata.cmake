# The executable's version metadata, kept in one place and compiled in through the host library's metadata.h.
# The numbers come from project() in the top CMakeLists.txt: 1.7.0.0 is major 1, minor 7, and the
# revision in the fourth field, as the version resource counts them.
set(ORVINDEL_TITLE "Orvindel")
set(ORVINDEL_COMMENTS "https://orvindel.invalid/")
set(ORVINDEL_LEGAL_COPYRIGHT "© the Orvindel developers")
set(ORVINDEL_COMPANY_NAME "the Orvindel developers")
set(ORVINDEL_PRODUCT_NAME "Orvindel")
set(ORVINDEL_INTERNAL_NAME "orvindel")
set(ORVINDEL_ORIGINAL_FILENAME "orvindel${CMAKE_EXECUTABLE_SUFFIX}")
# The home page's domain, orvindel.invalid, reversed: the desktop entry, the icons and the
# AppStream metainfo are named after it.
set(ORVINDEL_APPLICATION_ID "invalid.orvindel.Orvindel")

# The version string writes the minor number in two digits: 1.7 is "1.07".
set(minor_digits "0${PROJECT_VERSION_MINOR}")
string(LENGTH "${minor_digits}" minor_length)
math(EXPR minor_start "${minor_length} - 2")
string(SUBSTRING "${minor_digits}" ${minor_start} 2 minor_digits)
set(ORVINDEL_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${minor_digits}")
set(ORVINDEL_PRODUCT_VERSION "${ORVINDEL_FILE_VERSION}")
unset(minor_digits)
unset(minor_length)
unset(minor_start)

# Where the Debian package installs the program; an executable there keeps add.dat per user.
set(ORVINDEL_PACKAGE_PREFIX "/usr")
