# Builds the Windows packages from a Windows build folder:
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DVERSION=... -DMAKENSIS=...
#         -DOUTPUT_DIR=... -DTUTORIALS="a.html;b.css" -DICON=... -P make-packages.cmake
# The build's installation, stripped of its debug information, becomes
#   OUTPUT_DIR/kestrelwork-VERSION-windows-x64.zip   the program, its tutorial
#       pages, LICENSE.txt and README.txt in a folder of the same name;
#   OUTPUT_DIR/kestrelwork-VERSION-setup.exe         the installer of the same.

cmake_minimum_required(VERSION 3.25)

set(work ${OUTPUT_DIR}/windows-packages)
set(stage ${work}/install)
set(name kestrelwork-${VERSION}-windows-x64)
file(REMOVE_RECURSE ${work})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage} --strip
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
if(NOT EXISTS ${stage}/bin/kestrelwork.exe)
  message(FATAL_ERROR "the installation in ${stage} has no bin/kestrelwork.exe")
endif()

# Text for Windows users ends its lines with CR LF: Notepad before Windows 10
# shows a plain line feed as nothing.
function(windows_text from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()

set(folder ${work}/${name})
file(MAKE_DIRECTORY ${folder}/tutorials)
file(COPY_FILE ${stage}/bin/kestrelwork.exe ${folder}/kestrelwork.exe)
set(tutorial_lines "")
foreach(file ${TUTORIALS})
  file(COPY_FILE ${stage}/bin/tutorials/${file} ${folder}/tutorials/${file})
  string(APPEND tutorial_lines "!insertmacro Tutorial \"${file}\"\n")
endforeach()
windows_text(${SOURCE_DIR}/LICENSE ${folder}/LICENSE.txt)
windows_text(${SOURCE_DIR}/packaging/windows/README.txt ${folder}/README.txt)
file(WRITE ${work}/tutorials.nsh "${tutorial_lines}")

set(zip ${OUTPUT_DIR}/${name}.zip)
file(REMOVE ${zip})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${name}
  WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)

# makensis wants a version of four numbers for the file's version resource.
string(REGEX MATCHALL "[0-9]+" numbers "${VERSION}.0.0.0")
list(SUBLIST numbers 0 4 numbers)
list(JOIN numbers "." version4)
set(setup ${OUTPUT_DIR}/kestrelwork-${VERSION}-setup.exe)
file(REMOVE ${setup})
execute_process(COMMAND ${MAKENSIS} -V2 -WX -INPUTCHARSET UTF8
    -DVERSION=${VERSION} -DVERSION4=${version4} -DSTAGE=${folder} -DICON=${ICON}
    -DLICENSE=${folder}/LICENSE.txt -DTUTORIALS=${work}/tutorials.nsh -DOUTFILE=${setup}
    ${SOURCE_DIR}/packaging/windows/kestrelwork.nsi
  COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${work})
message(STATUS "Built ${zip}")
message(STATUS "Built ${setup}")
