# Build settings of the service access lock. The fixed access codes never reach the program as
# text: only their salted SHA-256 hashes are written into a generated header.
set(OXNET_ACCESS_CODE_1 "SERVICE-4711" CACHE STRING "First fixed service access code (demo default)")
set(OXNET_ACCESS_CODE_2 "WARTUNG-0815" CACHE STRING "Second fixed service access code (demo default)")
set(OXNET_ACCESS_SALT "7f3c91d2a6b04e58" CACHE STRING "Salt mixed into the access code hashes")
set(OXNET_MAKER_COMPANY "ORVEX Software GmbH" CACHE STRING
    "Our own company name: an installation registered under it counts as an internal workstation")
string(SHA256 OXNET_ACCESS_HASH_1 "${OXNET_ACCESS_SALT}${OXNET_ACCESS_CODE_1}")
string(SHA256 OXNET_ACCESS_HASH_2 "${OXNET_ACCESS_SALT}${OXNET_ACCESS_CODE_2}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/AccessLockBuild.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/AccessLockBuild.h @ONLY)
target_include_directories(oxnet_core PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
