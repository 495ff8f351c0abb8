# The Windows layout (cmake --install): corvane.exe with the engine and plug-in libraries beside
# it, and in "data" the app (app.so) and its asset directory.
#   <prefix>\corvane.exe  corvane_engine.dll  corvane_deep_link.dll  corvane_url_launcher.dll
#   <prefix>\data\app.so  <prefix>\data\assets\...
# The native build with Qt adds Qt's own libraries and QML modules through windeployqt.
install(TARGETS corvane RUNTIME DESTINATION .)
if(CORVANE_HOST_ONLY)
  # The test engine stands in for the real one only in tests: installed on request.
  install(TARGETS corvane_engine deep_link url_launcher RUNTIME DESTINATION . COMPONENT test_engine
          EXCLUDE_FROM_ALL)
  return()
endif()

install(TARGETS corvane_engine deep_link url_launcher RUNTIME DESTINATION . LIBRARY DESTINATION .)
install(TARGETS app RUNTIME DESTINATION data LIBRARY DESTINATION data)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/app/assets/ DESTINATION data/assets)

find_program(CORVANE_WINDEPLOYQT windeployqt HINTS ${QT6_INSTALL_PREFIX}/bin ${Qt6_DIR}/../../../bin)
if(CORVANE_WINDEPLOYQT)
  install(CODE "
    execute_process(COMMAND \"${CORVANE_WINDEPLOYQT}\" --no-translations --no-compiler-runtime
                            --qmldir \"${CMAKE_SOURCE_DIR}/app\" --dir \"\${CMAKE_INSTALL_PREFIX}\"
                            \"\${CMAKE_INSTALL_PREFIX}/corvane_engine.dll\"
                    RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR \"windeployqt failed (\${_rc})\")
    endif()")
else()
  message(WARNING "windeployqt not found: the install will lack Qt's libraries")
endif()
