# Every outside library the project uses, found once. Qt is linked only by
# src/platform (privately), so no other folder sees a Qt header.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Test)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
find_package(CURL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(RTMIDI REQUIRED IMPORTED_TARGET rtmidi)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
# The desktop's secret store, for the mail password.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
# Asked before the toolkit starts whether the X server named by DISPLAY answers.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
# Unicode's character properties, and the guess of a text's code page.
find_package(ICU REQUIRED COMPONENTS uc i18n)

# FluidSynth, libcurl and libsecret are opened by the program when first
# used (base/sharedlibrary.h), not linked: their headers are compiled
# against, and the file name each is opened by is the one its library gives
# itself (its SONAME), so that it matches those headers.
function(qs_library_file_name var library)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  if(failed OR NOT dump MATCHES "SONAME +([^ \n]+)")
    message(FATAL_ERROR "No SONAME read from ${library}")
  endif()
  set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
# The library file among a pkg-config module's, by its name.
function(qs_pkg_library_file_name var module name)
  foreach(library IN LISTS ${module}_LINK_LIBRARIES)
    get_filename_component(file ${library} NAME)
    if(file MATCHES "^lib${name}\\.so")
      qs_library_file_name(soname ${library})
      set(${var} "${soname}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "lib${name} not found among ${${module}_LINK_LIBRARIES}")
endfunction()
qs_pkg_library_file_name(QS_FLUIDSYNTH_LIBRARY FLUIDSYNTH fluidsynth)
qs_pkg_library_file_name(QS_LIBSECRET_LIBRARY LIBSECRET secret-1)
get_target_property(curl_library CURL::libcurl LOCATION)
qs_library_file_name(QS_CURL_LIBRARY ${curl_library})
