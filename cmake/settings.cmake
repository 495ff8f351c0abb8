# Build-time settings: a JSON file given at configure time (CORVANE_SETTINGS), by default
# config/prod.json when it exists. Its values are compiled into a generated header; the app reads
# no settings at run time. Without a base URL and publishable key the app is the not-configured
# screen only.
set(CORVANE_SETTINGS "" CACHE FILEPATH
    "Build settings file (JSON); empty: config/prod.json when it exists")
# The default is looked for at every configure, not only the first: a tree configured before
# the operator wrote config/prod.json takes it up. A file added to config/ (or removed) makes
# the next build configure again.
set(_settings_file "${CORVANE_SETTINGS}")
if(NOT _settings_file AND EXISTS ${CMAKE_SOURCE_DIR}/config/prod.json)
  set(_settings_file ${CMAKE_SOURCE_DIR}/config/prod.json)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/config)

function(_corvane_setting json out)
  string(JSON _v ERROR_VARIABLE _err GET "${json}" ${ARGN})
  if(_err OR _v MATCHES "-NOTFOUND$")
    set(_v "")
  endif()
  # Escape for a C++ string literal.
  string(REPLACE "\\" "\\\\" _v "${_v}")
  string(REPLACE "\"" "\\\"" _v "${_v}")
  string(REPLACE "\n" "\\n" _v "${_v}")
  set(${out} "${_v}" PARENT_SCOPE)
endfunction()

set(_json "{}")
if(_settings_file)
  if(NOT EXISTS "${_settings_file}")
    message(FATAL_ERROR "Settings file ${_settings_file} does not exist")
  endif()
  file(READ "${_settings_file}" _json)
  string(JSON _type ERROR_VARIABLE _err TYPE "${_json}")
  if(_err OR NOT _type STREQUAL "OBJECT")
    message(FATAL_ERROR "Settings file ${_settings_file} is not a JSON object: ${_err}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_settings_file}")
endif()
message(STATUS "CORVANE settings: ${_settings_file}")

_corvane_setting("${_json}" CORVANE_BASE_URL baseUrl)
_corvane_setting("${_json}" CORVANE_PUBLISHABLE_KEY publishableKey)
_corvane_setting("${_json}" CORVANE_SUPPORT_EMAIL supportEmail)
_corvane_setting("${_json}" CORVANE_ARTICLE_PREFIX articlePrefix)
_corvane_setting("${_json}" CORVANE_SOURCE_NICE sources nice)
_corvane_setting("${_json}" CORVANE_SOURCE_BNF sources bnf)
_corvane_setting("${_json}" CORVANE_SOURCE_SIGN sources sign)
_corvane_setting("${_json}" CORVANE_SOURCE_ISCP sources iscp)
_corvane_setting("${_json}" CORVANE_SOURCE_JCIE sources jcie)

set(CORVANE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in
               ${CORVANE_GENERATED_DIR}/build_settings.h @ONLY)
