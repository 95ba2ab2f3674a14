; The Windows installer: Brontal.exe and brontal-render.exe into Program Files, the VST3 bundle
; into the common VST3 folder where hosts look, the factory presets, a Start-menu shortcut for
; all users and an uninstaller registered with Windows. tools/package-windows.sh builds it:
;   makensis /DVERSION=1.0.1 /DFILES=/path/to/staged /DBUILD_DIR=/path/to/build-win /DOUTFILE=out/Brontal-1.0.1-setup.exe Brontal.nsi
; FILES holds what is shipped (Brontal.exe, brontal-render.exe, Brontal.vst3/, stripped, and the
; factory presets, as in the zip); BUILD_DIR is the Windows build folder, for the icon.
; PRESET_FILES is a script of one Delete per factory preset, for the uninstaller. LICENCE names
; the licence text (default: COPYING at the top of the source tree).

!ifndef VERSION | FILES | BUILD_DIR | OUTFILE | PRESET_FILES
  !error "define VERSION, FILES, BUILD_DIR, OUTFILE and PRESET_FILES (/D on the makensis command line)"
!endif
!ifndef LICENCE
  !define LICENCE "${__FILEDIR__}/../../COPYING"
!endif
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Brontal"
!define PUBLISHER "Brontal Audio"
!define VST3_DIR "$COMMONFILES64\VST3\Brontal.vst3"
; Where VST3 hosts look for every user's presets of a plug-in (%PROGRAMDATA%: the installer's
; shell folders are all users').
!define VST3_PRESETS "$APPDATA\VST3 Presets\Brontal Audio\Brontal"

; A 64-bit installer: it runs where only 64-bit Windows programs do, and its own file and
; registry views are the 64-bit ones.
Target amd64-unicode
Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma
; Installed files get the time they were installed: the installer does not depend on the build's file times.
SetDateSave off

Name "Brontal"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Brontal"
InstallDirRegKey HKLM "${UNINST_KEY}" "InstallLocation"
; Program Files, Common Files and HKLM need administrator rights.
RequestExecutionLevel admin
BrandingText "Brontal ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Brontal"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Brontal ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GNU General Public License, version 3 or later"

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define MUI_ICON "${BUILD_DIR}/app/windows/Brontal.ico"
!define MUI_UNICON "${BUILD_DIR}/app/windows/Brontal.ico"
!define MUI_ABORTWARNING
; The GPL grants rights and asks nothing of someone who only runs the program: it is shown, not accepted.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Brontal is free software under the GNU General Public License, version 3 or (at your option) any later version. You may use it without accepting anything; the licence sets the terms for sharing and changing it."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; Started through Explorer, the app runs as the user who logged in, not with the installer's
; administrator rights (its settings would go to the administrator's profile).
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Run Brontal"
!define MUI_FINISHPAGE_RUN_FUNCTION RunBrontal
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function RunBrontal
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\Brontal.exe"'
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Brontal"
  SetOutPath "$INSTDIR"
  File "${FILES}/Brontal.exe"
  File "${FILES}/brontal-render.exe"
  File "/oname=COPYING.txt" "${LICENCE}"
  File "${FILES}/THIRD-PARTY-NOTICES.txt"

  ; An update replaces the whole bundle, so no file of an older version stays behind in it.
  RMDir /r "${VST3_DIR}"
  SetOutPath "${VST3_DIR}"
  File /r "${FILES}/Brontal.vst3/*"
  ; Explorer reads a folder's desktop.ini (the bundle's icon) only when the folder is marked system.
  SetFileAttributes "${VST3_DIR}" SYSTEM

  ; The factory presets: the app opens presets\ first; hosts list the VST3 ones.
  SetOutPath "$INSTDIR\presets"
  File "${FILES}/presets/*.state"
  SetOutPath "${VST3_PRESETS}"
  File "${FILES}/VST3 Presets/Brontal Audio/Brontal/*.vstpreset"
  SetOutPath "$INSTDIR"

  CreateShortcut "$SMPROGRAMS\Brontal.lnk" "$INSTDIR\Brontal.exe" "" "$INSTDIR\Brontal.exe" 0

  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  ${GetSize} "${VST3_DIR}" "/S=0K" $3 $1 $2
  IntOp $0 $0 + $3
  ${GetSize} "${VST3_PRESETS}" "/S=0K" $3 $1 $2
  IntOp $0 $0 + $3
  ; Written afresh so that an update leaves no value of the earlier install.
  DeleteRegKey HKLM "${UNINST_KEY}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "Brontal"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\Brontal.exe,0"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
SectionEnd

; Removes only what the installer put there: the user's settings (%APPDATA%\Brontal) and presets
; stay, and a folder the user chose keeps anything else in it.
Section "Uninstall"
  Delete "$SMPROGRAMS\Brontal.lnk"
  RMDir /r "${VST3_DIR}"
  ; The factory presets by name: a preset the user saved beside them stays, with its folders.
  !include "${PRESET_FILES}"
  RMDir "$INSTDIR\presets"
  RMDir "${VST3_PRESETS}"
  RMDir "$APPDATA\VST3 Presets\Brontal Audio"
  RMDir "$APPDATA\VST3 Presets"
  Delete "$INSTDIR\Brontal.exe"
  Delete "$INSTDIR\brontal-render.exe"
  Delete "$INSTDIR\COPYING.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINST_KEY}"
SectionEnd
