; The installer of the Windows program, for makensis (NSIS 3):
;   makensis -DVERSION=0.1 -DVERSION4=0.1.0.0 -DSTAGE=<folder> -DICON=<kestrelwork.ico>
;            -DLICENSE=<LICENSE> -DOUTFILE=<kestrelwork-0.1-setup.exe> kestrelwork.nsi
; STAGE holds what `cmake --install --strip` put in bin/: kestrelwork.exe and
; tutorials\; TUTORIALS names the tutorial files, one line each, as
; `!insertmacro Tutorial NAME` (make-packages.cmake writes it).
;
; It installs for the user who runs it, without administrator rights, into
; the user's own programs folder; run elevated (an administrator's approved
; start, or /AllUsers on its command line) it installs for every user into
; the programs folder. /CurrentUser keeps an elevated run to its user.
; The uninstaller removes what was installed, one file at a time, and its
; entry; the settings and the toolchain wrappers the program made stay.

; A 64-bit program gets a 64-bit installer (Unicode, as every amd64 one is):
; it sees the 64-bit program folder and registry as the program does.
Target amd64-unicode
ManifestSupportedOS all
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define PRODUCT "Kestrelwork for GP2X"
!define PUBLISHER "Kestrelwork developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrelwork"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kestrelwork"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2026 ${PUBLISHER}. GPL-3.0-or-later"
VIAddVersionKey /LANG=1033 "OriginalFilename" "kestrelwork-${VERSION}-setup.exe"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\kestrelwork.exe"
!define MUI_UNCONFIRMPAGE_TEXT_TOP "${PRODUCT} will be removed from the folder below. Your settings and the toolchain wrappers in $LOCALAPPDATA\Kestrelwork\toolchains stay where they are; delete them yourself if you no longer want them."

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; 1 when this run is for every user.
Var AllUsers

; Every user, or the one who runs it: from the command line, else from
; whether this run has an administrator's rights.
!macro ChooseUsers UN
Function ${UN}ChooseUsers
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
    Return
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 0
    Return
  ${EndIf}
  UserInfo::GetAccountType
  Pop $R1
  ${If} $R1 == "Admin"
    StrCpy $AllUsers 1
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
FunctionEnd
!macroend
!insertmacro ChooseUsers ""
!insertmacro ChooseUsers "un."

Function .onInit
  SetRegView 64
  Call ChooseUsers
  ${If} $AllUsers == 1
    SetShellVarContext all
    StrCpy $INSTDIR "$PROGRAMFILES64\Kestrelwork"
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section "Kestrelwork"
  SetOutPath "$INSTDIR"
  File "${STAGE}\kestrelwork.exe"
  File "/oname=LICENSE.txt" "${LICENSE}"
  SetOutPath "$INSTDIR\tutorials"
  !macro Tutorial NAME
    File "${STAGE}\tutorials\${NAME}"
  !macroend
  !include "${TUTORIALS}"
  !macroundef Tutorial
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\kestrelwork.exe" "" "$INSTDIR\kestrelwork.exe" 0

  ${If} $AllUsers == 1
    StrCpy $R9 "/AllUsers"
  ${Else}
    StrCpy $R9 "/CurrentUser"
  ${EndIf}
  ${GetSize} "$INSTDIR" "/S=0K" $R0 $R1 $R2
  IntFmt $R0 "0x%08X" $R0
  ${If} $AllUsers == 1
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kestrelwork.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $R0
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" $R9'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" $R9 /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${Else}
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kestrelwork.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $R0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" $R9'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" $R9 /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${EndIf}
SectionEnd

Function un.onInit
  SetRegView 64
  Call un.ChooseUsers
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

; Only what the installer put there: a file the user added to the folder
; keeps it, and with it the folder.
Section "Uninstall"
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\kestrelwork.exe"
  Delete "$INSTDIR\LICENSE.txt"
  !macro Tutorial NAME
    Delete "$INSTDIR\tutorials\${NAME}"
  !macroend
  !include "${TUTORIALS}"
  RMDir "$INSTDIR\tutorials"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ${If} $AllUsers == 1
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${Else}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
