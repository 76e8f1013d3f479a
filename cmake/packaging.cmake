# Installation and packages: a Debian package (CPack DEB) on Linux, an NSIS installer on Windows.
#   cmake --install build --prefix DIR     the installed tree
#   cd build && cpack                      build/velmora_<version>_amd64.deb (or the Windows installer)
#
# Installed, the programs find their own files where program_dirs looks: the icon in
# share/velmora beside the bin folder (Windows: beside the programs), and potrace in those two
# folders, else on the search path (/usr/bin/potrace from the potrace package).
include(GNUInstallDirs)

# Installing (and so cpack) takes the programs as built, instead of building every target first:
# the tests and benchmarks are no part of the package, and building them all took over ten
# minutes on two cores. scripts/velmora.sh package builds the two programs before cpack.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(VELMORA_PACKAGE_CONTACT "${VELMORA_VENDOR_NAME} <${VELMORA_SUPPORT_EMAIL}>")
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})

if(WIN32)
  install(TARGETS velmora velmora-trace
    RUNTIME DESTINATION bin
    RUNTIME_DEPENDENCY_SET velmora_runtime)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icon.ico DESTINATION bin)
  # potrace has no installer of its own on Windows: its potrace.exe travels beside the programs.
  set(VELMORA_POTRACE_EXE "" CACHE FILEPATH "potrace.exe shipped beside the programs (Windows)")
  if(VELMORA_POTRACE_EXE)
    install(PROGRAMS ${VELMORA_POTRACE_EXE} DESTINATION bin)
  else()
    message(WARNING "VELMORA_POTRACE_EXE is not set: the installer will hold no potrace.exe, and the window will trace with the fallback tracer")
  endif()
  # The DLLs that are not Qt's (OpenCV, libavif, the C++ runtime of MinGW), found beside the
  # libraries the programs were linked with; Qt's own are windeployqt's.
  install(RUNTIME_DEPENDENCY_SET velmora_runtime
    DESTINATION bin
    PRE_EXCLUDE_REGEXES "api-ms-.*" "ext-ms-.*" "Qt6.*"
    POST_EXCLUDE_REGEXES ".*[Ss]ystem32/.*"
    DIRECTORIES ${CMAKE_PREFIX_PATH} $ENV{PATH})
  # Qt's DLLs, its platform, style and image-format plugins and its translations, beside the
  # programs in the installed tree.
  get_target_property(velmora_qmake Qt6::qmake IMPORTED_LOCATION)
  get_filename_component(velmora_qt_bin ${velmora_qmake} DIRECTORY)
  find_program(VELMORA_WINDEPLOYQT windeployqt HINTS ${velmora_qt_bin} REQUIRED)
  install(CODE "
    foreach(program velmora.exe velmora-trace.exe)
      execute_process(COMMAND \"${VELMORA_WINDEPLOYQT}\" --release --no-compiler-runtime --no-opengl-sw
                              \"\${CMAKE_INSTALL_PREFIX}/bin/\${program}\"
                      RESULT_VARIABLE deployed)
      if(NOT deployed EQUAL 0)
        message(FATAL_ERROR \"windeployqt failed on \${program}\")
      endif()
    endforeach()")
else()
  install(TARGETS velmora velmora-trace RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icon.ico DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora)
  install(FILES ${packaging_dir}/velmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging_dir}/velmora-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME velmora.xml)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${packaging_dir}/icons/velmora-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME velmora.png)
  endforeach()
  install(FILES ${packaging_dir}/icons/velmora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${packaging_dir}/velmora-trace.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME velmora-trace)

  # Man pages and the package's changelog compressed as Debian wants them (gzip -9n: no name
  # and no time inside, so that the same sources give the same package).
  string(TIMESTAMP VELMORA_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  string(TIMESTAMP VELMORA_RELEASE_YEAR "%Y" UTC)
  configure_file(${packaging_dir}/changelog.in ${packaging_out}/changelog @ONLY)
  configure_file(${packaging_dir}/copyright.in ${packaging_out}/copyright @ONLY)
  find_program(VELMORA_GZIP gzip REQUIRED)
  foreach(source ${packaging_dir}/velmora.1 ${packaging_dir}/velmora-trace.1 ${packaging_out}/changelog)
    get_filename_component(name ${source} NAME)
    execute_process(COMMAND ${VELMORA_GZIP} -9n -c ${source} OUTPUT_FILE ${packaging_out}/${name}.gz COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  endforeach()
  install(FILES ${packaging_out}/velmora.1.gz ${packaging_out}/velmora-trace.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${packaging_out}/changelog.gz ${packaging_out}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora)
endif()

# Values reach CPack as written (quotes and backslashes of the NSIS commands included).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR ${VELMORA_VENDOR_NAME})
set(CPACK_PACKAGE_CONTACT ${VELMORA_PACKAGE_CONTACT})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn artwork into vector outlines for laser and CNC cutters")
# Lines within 80 columns, as Debian's tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Velmora imports a picture (JPEG, PNG, BMP, TIFF, WebP, AVIF), the first page"
  "of a PDF or a DXF drawing, turns it into a black-and-white mask, traces it"
  "with potrace and exports the outlines at a real size in millimetres as DXF"
  "(arcs as bulges), SVG or PLT/HPGL."
  "."
  "Bridges, cuts and eraser strokes are painted into the mask in millimetres,"
  "and islands that would fall out of a stencil are marked. The velmora-trace"
  "command runs the same engine on many files without a window.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "${VELMORA_VENDOR_NAME}\\Velmora")
set(CPACK_PACKAGE_EXECUTABLES velmora "Velmora")
set(CPACK_STRIP_FILES ON)

# Debian: the libraries' packages come from dpkg-shlibdeps; the rest is what the programs load
# at run time: potrace (run as a child), Qt's TIFF and WebP readers, the fonts with Arial's
# metrics the top bar is laid out for, and the emoji the controls show. The X11 platform plugin
# and the JPEG reader are in libqt6gui6, which dpkg-shlibdeps names. Qt's translations of its own
# dialogs and Wayland's platform plugin help without being needed.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELMORA_SITE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "potrace, qt6-image-formats-plugins, fonts-liberation2, fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "parallel")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Windows: an NSIS installer with a start-menu entry, the programs' folder on PATH on request
# (for velmora-trace), and "Open with" for the files the program imports.
set(CPACK_NSIS_DISPLAY_NAME "Velmora ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME "Velmora")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/icon.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/icon.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\velmora.exe")
set(CPACK_NSIS_URL_INFO_ABOUT ${VELMORA_SITE_URL})
set(CPACK_NSIS_CONTACT ${VELMORA_SUPPORT_EMAIL})
set(CPACK_NSIS_MODIFY_PATH ON)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(velmora_open_with "")
foreach(ext pdf dxf jpg jpeg png bmp tif tiff webp avif)
  string(APPEND velmora_open_with
    "WriteRegStr HKCU 'Software\\Classes\\Applications\\velmora.exe\\SupportedTypes' '.${ext}' ''\n")
endforeach()
string(APPEND velmora_open_with
  "WriteRegStr HKCU 'Software\\Classes\\Applications\\velmora.exe\\shell\\open\\command' '' '\"$INSTDIR\\bin\\velmora.exe\" \"%1\"'\n")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS ${velmora_open_with})
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "DeleteRegKey HKCU 'Software\\Classes\\Applications\\velmora.exe'\n")

if(WIN32)
  set(CPACK_GENERATOR NSIS)
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
