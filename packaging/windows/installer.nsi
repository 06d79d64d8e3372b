; The per-user installer for Windows: no administrator rights, the program in
; %LOCALAPPDATA%\Programs\Tolbrisk, that folder on the user's PATH, and an entry in Apps &
; features whose uninstaller also takes away the Explorer entries that run this copy.
; scripts/package.sh gives VERSION, PROGRAM_DIR (the files of the zip), HELPER and OUTFILE.
Unicode true
; 64-bit, so that it starts where no 32-bit Windows layer is installed (Wine without its
; 32-bit part, for one).
Target amd64-unicode
ManifestSupportedOS all
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolbrisk"

Name "Tolbrisk ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tolbrisk"
; An upgrade goes where the installed copy is, unless /D= names another folder.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Tolbrisk"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Tolbrisk ${VERSION} setup (for this user)"
VIAddVersionKey "CompanyName" "the Tolbrisk authors"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 the Tolbrisk authors"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Runs the helper with the arguments given and shows in the log each line it wrote (in UTF-16,
; so that entry names in any script show as they are).
!macro RUN_HELPER_FUNCTION prefix
  Function ${prefix}RunHelper
    Exch $0
    Push $1
    Push $2
    ExecWait '"$PLUGINSDIR\setup-helper.exe" "$PLUGINSDIR\setup-helper.log" $0'
    ClearErrors
    FileOpen $1 "$PLUGINSDIR\setup-helper.log" r
    IfErrors done
    next:
      FileReadUTF16LE $1 $2
      IfErrors close
      StrCpy $0 $2 2 -2
      StrCmp $0 "$\r$\n" 0 +2
        StrCpy $2 $2 -2
      DetailPrint $2
      Goto next
    close:
    FileClose $1
    done:
    Delete "$PLUGINSDIR\setup-helper.log"
    Pop $2
    Pop $1
    Pop $0
  FunctionEnd
!macroend
!insertmacro RUN_HELPER_FUNCTION ""
!insertmacro RUN_HELPER_FUNCTION "un."

Section "Tolbrisk"
  SetOutPath "$INSTDIR"
  File "${PROGRAM_DIR}\tolbrisk.exe"
  File "${PROGRAM_DIR}\README.md"
  File "${PROGRAM_DIR}\LICENSE"
  File "${PROGRAM_DIR}\CHANGELOG.md"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tolbrisk"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "the Tolbrisk authors"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tolbrisk.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; PATH may be longer than this installer's strings, so the helper changes it.
  InitPluginsDir
  File "/oname=$PLUGINSDIR\setup-helper.exe" "${HELPER}"
  Push 'path-add "$INSTDIR"'
  Call RunHelper
SectionEnd

Section "Uninstall"
  InitPluginsDir
  File "/oname=$PLUGINSDIR\setup-helper.exe" "${HELPER}"
  Push 'entries-remove "$INSTDIR\tolbrisk.exe"'
  Call un.RunHelper
  Push 'path-remove'
  Call un.RunHelper

  Delete "$INSTDIR\tolbrisk.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\CHANGELOG.md"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay, and so does their folder.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
