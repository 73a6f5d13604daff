# The updater's two build settings, checked when configuring:
#   VELMARIS_UPDATER_ENDPOINT   an https:// address holding {{target}} and
#                               {{arch}} (filled with "linux" and the build's
#                               processor when checking for a release)
#   VELMARIS_UPDATER_PUBKEY     the Base64 text (152 characters) of a
#                               minisign public-key file: a comment line, then
#                               the Base64 of "Ed", an 8-byte key id and the
#                               32-byte key
# The default key is the project's own; its secret key is kept outside every
# repository. The default endpoint is on a reserved .invalid host, so a build
# that sets none finds no release.

set(VELMARIS_UPDATER_ENDPOINT "https://updates.velmaris.invalid/updater/{{target}}-{{arch}}/latest.json"
  CACHE STRING "Release manifest address of the updater (https://, with {{target}} and {{arch}})")
set(VELMARIS_UPDATER_PUBKEY
  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQzkyNkFCMTdFNDQ0MEZENwpSV1RYRDBUa0Y2c215YStveTNrbExnd3c5Y3ZNTW5TOFVoeXpVbFVGQ1I2OTJUZnlJMmcxam5Fbwo="
  CACHE STRING "Base64 of the minisign public-key file that update packages must be signed with")

if(NOT VELMARIS_UPDATER_ENDPOINT MATCHES "^https://[^/?#]+"
   OR NOT VELMARIS_UPDATER_ENDPOINT MATCHES "{{target}}"
   OR NOT VELMARIS_UPDATER_ENDPOINT MATCHES "{{arch}}")
  message(FATAL_ERROR "VELMARIS_UPDATER_ENDPOINT must be an https:// address holding {{target}} and {{arch}}: "
                      "${VELMARIS_UPDATER_ENDPOINT}")
endif()
if(VELMARIS_UPDATER_ENDPOINT MATCHES "[\"\\\\\n]")
  message(FATAL_ERROR "VELMARIS_UPDATER_ENDPOINT holds a quote, backslash or line break")
endif()

# Decodes Base64 text with coreutils' base64 (no shell); the bytes as hex.
function(velmaris_base64_hex text out_var)
  set(encoded ${CMAKE_BINARY_DIR}/updater_key_check.b64)
  set(decoded ${CMAKE_BINARY_DIR}/updater_key_check.bin)
  file(WRITE ${encoded} "${text}")
  execute_process(COMMAND base64 --decode INPUT_FILE ${encoded} OUTPUT_FILE ${decoded}
                  RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(${out_var} "" PARENT_SCOPE)
    return()
  endif()
  file(READ ${decoded} hex HEX)
  file(REMOVE ${encoded} ${decoded})
  set(${out_var} "${hex}" PARENT_SCOPE)
endfunction()

set(key_error "VELMARIS_UPDATER_PUBKEY must be the Base64 text (152 characters) of a minisign public-key file")
string(LENGTH "${VELMARIS_UPDATER_PUBKEY}" key_length)
if(NOT key_length EQUAL 152 OR NOT VELMARIS_UPDATER_PUBKEY MATCHES "^[A-Za-z0-9+/]+=*$")
  message(FATAL_ERROR "${key_error}")
endif()
velmaris_base64_hex("${VELMARIS_UPDATER_PUBKEY}" key_file_hex)
# Back to text: the file is two lines, "untrusted comment: …" and the key line.
string(ASCII 10 newline)
set(key_file_text "")
string(LENGTH "${key_file_hex}" hex_length)
math(EXPR last "${hex_length} - 2")
if(hex_length GREATER 0)
  foreach(at RANGE 0 ${last} 2)
    string(SUBSTRING "${key_file_hex}" ${at} 2 byte)
    math(EXPR code "0x${byte}")
    string(ASCII ${code} char)
    string(APPEND key_file_text "${char}")
  endforeach()
endif()
string(REPLACE "${newline}" ";" key_lines "${key_file_text}")
list(REMOVE_ITEM key_lines "")
list(LENGTH key_lines key_line_count)
if(NOT key_line_count EQUAL 2)
  message(FATAL_ERROR "${key_error}: not two lines")
endif()
list(GET key_lines 0 key_comment)
list(GET key_lines 1 key_line)
if(NOT key_comment MATCHES "^untrusted comment:")
  message(FATAL_ERROR "${key_error}: no comment line")
endif()
velmaris_base64_hex("${key_line}" key_hex)
string(LENGTH "${key_hex}" key_hex_length)
# "Ed" is 45 64; 42 bytes are 84 hex digits.
if(NOT key_hex_length EQUAL 84 OR NOT key_hex MATCHES "^4564")
  message(FATAL_ERROR "${key_error}: the key line is not \"Ed\", a key id and a 32-byte key")
endif()
