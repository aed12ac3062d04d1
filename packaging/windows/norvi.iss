; NORVI_CALLCENTER-Setup.exe: installs the console for the signed-in user, no administrator needed.
; Built by packaging/windows/build.ps1:
;   ISCC /DStageDir=<cmake --install folder> /DAppVersion=<version> /DOutputDir=<folder> [/DSign /Snorvi=...] norvi.iss
; The update flow runs it with /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS
; /FORCECLOSEAPPLICATIONS, so nothing below may ask a question or need a reboot.

#ifndef StageDir
  #error Pass /DStageDir=<the folder cmake --install wrote>
#endif
#ifndef AppVersion
  #define AppVersion "0.0.0"
#endif
#ifndef OutputDir
  #define OutputDir "."
#endif
; /DSign together with /Snorvi="signtool.exe sign ... $f" signs the program, the uninstaller and
; this setup (Authenticode); see the README's "Windows" section.
#ifdef Sign
  #define SignFlag "signonce"
#else
  #define SignFlag ""
#endif

[Setup]
AppId={{7E444FC0-4543-40D6-B4FD-185EF767DD53}
AppName=NORVI RADAVAZORO
AppVersion={#AppVersion}
AppPublisher=NORVI
AppVerName=NORVI RADAVAZORO {#AppVersion}
; Per user: the agent's own folder, no elevation prompt, an update needs no administrator.
PrivilegesRequired=lowest
DefaultDirName={localappdata}\Programs\NORVI RADAVAZORO
DefaultGroupName=NORVI RADAVAZORO
DisableProgramGroupPage=yes
DisableDirPage=auto
ArchitecturesAllowed=x64compatible
ArchitecturesInstallIn64BitMode=x64compatible
OutputDir={#OutputDir}
OutputBaseFilename=NORVI_CALLCENTER-Setup
SetupIconFile={#StageDir}\assets\app_icon.ico
UninstallDisplayIcon={app}\norvi-console.exe
UninstallDisplayName=NORVI RADAVAZORO
Compression=lzma2/max
SolidCompression=yes
WizardStyle=modern
; The console is running when an update starts it: close it through the Restart Manager, and
; with /FORCECLOSEAPPLICATIONS also when it does not close (it hides in the tray on a close).
CloseApplications=force
CloseApplicationsFilter=*.exe,*.dll
RestartApplications=no
RestartIfNeededByRun=no
AlwaysRestart=no
#ifdef Sign
SignTool=norvi
SignedUninstaller=yes
#endif

[Languages]
Name: "brazilianportuguese"; MessagesFile: "compiler:Languages\BrazilianPortuguese.isl"

[Files]
; One entry per top-level item of the deployment folder (packaging/install.cmake);
; scripts/check_style.sh checks that they match.
Source: "{#StageDir}\norvi-console.exe"; DestDir: "{app}"; Flags: ignoreversion {#SignFlag}
Source: "{#StageDir}\*.dll"; DestDir: "{app}"; Flags: ignoreversion
Source: "{#StageDir}\qt.conf"; DestDir: "{app}"; Flags: ignoreversion
Source: "{#StageDir}\assets\*"; DestDir: "{app}\assets"; Flags: ignoreversion recursesubdirs createallsubdirs
Source: "{#StageDir}\plugins\*"; DestDir: "{app}\plugins"; Flags: ignoreversion recursesubdirs createallsubdirs
Source: "{#StageDir}\qml\*"; DestDir: "{app}\qml"; Flags: ignoreversion recursesubdirs createallsubdirs

[InstallDelete]
; What an older version deployed and this one no longer does must not be loaded by Qt.
Type: filesandordirs; Name: "{app}\plugins"
Type: filesandordirs; Name: "{app}\qml"

[Icons]
Name: "{group}\NORVI RADAVAZORO"; Filename: "{app}\norvi-console.exe"; WorkingDir: "{app}"
Name: "{group}\Desinstalar NORVI RADAVAZORO"; Filename: "{uninstallexe}"

[Run]
; The update flow ended the console to replace it; bring it back when the files are in place.
Filename: "{app}\norvi-console.exe"; WorkingDir: "{app}"; Description: "Abrir o NORVI RADAVAZORO"; Flags: nowait postinstall
