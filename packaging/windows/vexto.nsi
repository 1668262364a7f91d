; Installer for the Windows package: installs for the current user alone, without
; administrator rights, below the user's own programs folder, where the settings file and the
; logs beside the program are writable. tools/package-windows runs makensis with
;     -DVERSION=<x.y> -DVERSION_QUAD=<x.y.z.w> -DSTAGE=<unpacked package> -DFILES=<list of its
;     files> -DICON=<the logo as .ico> -DOUTFILE=<setup.exe>
; where the list holds one line per file and folder of the package, as "Delete" and "RMDir"
; commands, so the uninstaller removes what was installed and nothing else.
;
; Silent: setup.exe /S (optionally /D=<folder>, last); uninstall.exe /S keeps the player's
; settings and logs, uninstall.exe /S /ALLES removes them too.

Unicode true
; A 64-bit installer for a 64-bit program: it also runs where Windows' 32-bit layer is missing
; (a 64-bit Wine without its 32-bit half, as in the tests).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"
!include "x64.nsh"

!define PRODUCT "Eldrakar Vexto"
!define COMPANY "Eldrakar"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vexto"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; %LOCALAPPDATA%\Programs is where Windows puts programs installed for one user.
InstallDir "$LOCALAPPDATA\Programs\Vexto"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=1031 "FileDescription" "${PRODUCT} Installation"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "GPL-3.0-or-later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Vexto_Launcher.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Vexto jetzt starten"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\LIESMICH.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "LIESMICH anzeigen"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Section "Vexto" SecProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    File /r "${STAGE}/*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The launcher finds the client relative to its working folder: the shortcut starts it
    ; in the installation folder (the output path at the time of CreateShortCut).
    SetShellVarContext current
    CreateShortCut "${SHORTCUT}" "$INSTDIR\Vexto_Launcher.exe" "" \
        "$INSTDIR\Vexto_Launcher.exe" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vexto_Launcher.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "un.Vexto" SecUnProgram
    SectionIn RO
    SetShellVarContext current
    Delete "${SHORTCUT}"
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Not chosen unless the player asks: the character, password and buttons in Vexto.td and the
; session logs are the player's.
Section /o "un.Einstellungen und Protokolle" SecUnData
    Delete "$INSTDIR\bin\Vexto.td"
    Delete "$INSTDIR\bin\Vexto.td.lock"
    RMDir /r "$INSTDIR\logs"
SectionEnd

; Folders that still hold the player's files stay.
Section "-un.Folders"
    RMDir "$INSTDIR\bin"
    RMDir "$INSTDIR"
SectionEnd

LangString DESC_UnProgram ${LANG_GERMAN} "Das Programm, sein Eintrag im Startmenü und in der Liste der Apps."
LangString DESC_UnData ${LANG_GERMAN} "Die Einstellungen (Vexto.td mit Charakter, Passwort und Tasten) und die Protokolle im Ordner logs. Ohne diese Wahl bleiben sie erhalten."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecUnProgram} $(DESC_UnProgram)
    !insertmacro MUI_DESCRIPTION_TEXT ${SecUnData} $(DESC_UnData)
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

Function un.onInit
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/ALLES" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecUnData}
    ${EndIf}
FunctionEnd
