# From a clean checkout to NORVI_CALLCENTER-Setup.exe, on Windows 10/11 x64:
#
#   powershell -ExecutionPolicy Bypass -File packaging\windows\build.ps1 [-UpdatePublicKey <base64>] [-Sign] [-SkipTests]
#
# Needs: Visual Studio 2022 (or its Build Tools) with "Desktop development with C++", Git,
# Inno Setup 6.3 or later and 7-Zip (winget install Microsoft.VisualStudio.2022.BuildTools Git.Git
# JRSoftware.InnoSetup 7zip.7zip). Everything else is fetched into build-windows-deps\ and checked:
#   - vcpkg (VCPKG_ROOT, or a clone here), which builds what vcpkg.json lists: Qt 6.8 LTS (qtbase,
#     qtdeclarative), QCoro, qtkeychain, nlohmann-json, OpenSSL, cpp-httplib (sim and tests);
#   - libmpv: the developer build of mpv for Windows (mpv-player-windows on SourceForge), whose
#     import library for MSVC is made here from the DLL's exports;
#   - the Material Icons font that Debian packages (Material Design Icons DX 6.7.0).
# Output: build-windows\stage\ (the deployed program) and build-windows\installer\NORVI_CALLCENTER-Setup.exe.
#
# -Sign signs the program, the uninstaller and the setup with signtool (Authenticode). The
# certificate is never in the repository: it sits in the user's certificate store (or on its
# token) and is chosen by its SHA-1 thumbprint in NORVI_SIGN_CERT_SHA1.
[CmdletBinding()]
param(
    [string]$UpdatePublicKey = $env:NORVI_UPDATE_PUBLIC_KEY,
    [switch]$Sign,
    [string]$TimestampUrl = "http://timestamp.digicert.com",
    [switch]$SkipTests,
    [string]$MpvDevUrl = "https://downloads.sourceforge.net/mpv-player-windows/mpv-dev-x86_64-20240818-git-a3baf94.7z",
    [string]$MpvDevSha256 = "1a7eb75247e06f4acf8e81a0d0bb1e8cacf8fc1a00de402d3cb4f22d19818ce8"
)
$ErrorActionPreference = "Stop"
$Root = Resolve-Path (Join-Path $PSScriptRoot "..\..")
$Deps = Join-Path $Root "build-windows-deps"
$Build = Join-Path $Root "build-windows"
New-Item -ItemType Directory -Force $Deps | Out-Null

function Step($text) { Write-Host "== $text" }
function Run($exe) {
    & $exe @args
    if ($LASTEXITCODE -ne 0) { throw "$exe $args failed with $LASTEXITCODE" }
}
function Fetch($url, $file, $sha256) {
    if (-not (Test-Path $file)) {
        Step "downloading $url"
        Invoke-WebRequest -Uri $url -OutFile "$file.part" -UserAgent "curl" -MaximumRedirection 10
        Move-Item "$file.part" $file
    }
    $got = (Get-FileHash -Algorithm SHA256 $file).Hash.ToLowerInvariant()
    if ($got -ne $sha256) {
        Remove-Item $file
        throw "$file has SHA-256 $got, expected $sha256"
    }
}

# The MSVC x64 environment (cl, link, lib, dumpbin) unless this is already a developer shell.
if (-not (Get-Command cl.exe -ErrorAction SilentlyContinue)) {
    $vswhere = "${env:ProgramFiles(x86)}\Microsoft Visual Studio\Installer\vswhere.exe"
    $vs = & $vswhere -latest -version "[17.0,18.0)" -products * `
        -requires Microsoft.VisualStudio.Component.VC.Tools.x86.x64 -property installationPath
    if (-not $vs) { throw "Visual Studio 2022 with the C++ tools is not installed" }
    Import-Module (Join-Path $vs "Common7\Tools\Microsoft.VisualStudio.DevShell.dll")
    Enter-VsDevShell -VsInstallPath $vs -SkipAutomaticLocation -DevCmdArguments "-arch=x64 -host_arch=x64" | Out-Null
}

$iscc = @("${env:ProgramFiles(x86)}\Inno Setup 6\ISCC.exe", "$env:LOCALAPPDATA\Programs\Inno Setup 6\ISCC.exe") |
    Where-Object { Test-Path $_ } | Select-Object -First 1
if (-not $iscc) { throw "Inno Setup 6 is not installed (winget install JRSoftware.InnoSetup)" }
$sevenZip = @("$env:ProgramFiles\7-Zip\7z.exe", (Get-Command 7z.exe -ErrorAction SilentlyContinue).Source) |
    Where-Object { $_ -and (Test-Path $_) } | Select-Object -First 1
if (-not $sevenZip) { throw "7-Zip is not installed (winget install 7zip.7zip)" }

# vcpkg: the libraries and Qt, in the versions of vcpkg.json's baseline.
if (-not $env:VCPKG_ROOT) {
    $env:VCPKG_ROOT = Join-Path $Deps "vcpkg"
    if (-not (Test-Path (Join-Path $env:VCPKG_ROOT "vcpkg.exe"))) {
        Step "fetching vcpkg"
        if (-not (Test-Path $env:VCPKG_ROOT)) { Run git clone https://github.com/microsoft/vcpkg.git $env:VCPKG_ROOT }
        Run (Join-Path $env:VCPKG_ROOT "bootstrap-vcpkg.bat") -disableMetrics
    }
}

# libmpv: headers, libmpv-2.dll and an import library for MSVC made from the DLL's exports.
$mpv = Join-Path $Deps "mpv"
if (-not (Test-Path (Join-Path $mpv "mpv.lib"))) {
    $archive = Join-Path $Deps "mpv-dev.7z"
    Fetch $MpvDevUrl $archive $MpvDevSha256
    Step "preparing libmpv"
    Run $sevenZip x -y "-o$mpv" $archive | Out-Null
    $dll = Get-ChildItem $mpv -Filter "libmpv-2.dll" -Recurse | Select-Object -First 1
    Copy-Item $dll.FullName $mpv -Force
    $exports = (& dumpbin /nologo /exports $dll.FullName) | ForEach-Object {
        if ($_ -match '^\s+\d+\s+[0-9A-Fa-f]+\s+[0-9A-Fa-f]+\s+(mpv_\w+)') { $Matches[1] }
    }
    if (-not $exports) { throw "no mpv_ exports found in $($dll.FullName)" }
    Set-Content (Join-Path $mpv "mpv.def") (@("LIBRARY libmpv-2", "EXPORTS") + $exports)
    Run lib /nologo "/def:$(Join-Path $mpv 'mpv.def')" /machine:x64 "/out:$(Join-Path $mpv 'mpv.lib')"
}

# The icon font embedded in the program (the file Debian's fonts-material-design-icons-iconfont holds).
Fetch "https://raw.githubusercontent.com/jossef/material-design-icons-iconfont/v6.7.0/dist/fonts/MaterialIcons-Regular.ttf" `
    (Join-Path $Deps "MaterialIcons-Regular.ttf") "29c11fa532ebb58db7ef59c860e4eb935bc2921a8654172d8e889e51f85c6004"

if (-not $UpdatePublicKey) {
    Write-Warning "No -UpdatePublicKey (or NORVI_UPDATE_PUBLIC_KEY): this build will refuse every update."
}

Step "configuring (preset windows; vcpkg builds Qt and the libraries the first time, which takes long)"
Run cmake --preset windows "-DNORVI_UPDATE_PUBLIC_KEY=$UpdatePublicKey"
Step "building"
Run cmake --build --preset windows
if (-not $SkipTests) {
    Step "running the tests that need no desktop session"
    Run ctest --preset windows
}

Step "deploying into build-windows\stage"
$stage = Join-Path $Build "stage"
if (Test-Path $stage) { Remove-Item -Recurse -Force $stage }
Run cmake --install $Build --prefix $stage --component console
Run cmake --install $Build --prefix $stage --component runtime
if (Get-ChildItem $stage -Recurse -Include *.pem, *.pfx, *.p12, *.key) { throw "a key or certificate is in the deployment folder" }

Step "building the installer"
$version = (Select-String -Path (Join-Path $Root "CMakeLists.txt") -Pattern 'project\(norvi_console VERSION ([0-9.]+)').Matches[0].Groups[1].Value
$isccArgs = @("/DStageDir=$stage", "/DAppVersion=$version", "/DOutputDir=$(Join-Path $Build 'installer')")
if ($Sign) {
    if (-not $env:NORVI_SIGN_CERT_SHA1) { throw "-Sign needs NORVI_SIGN_CERT_SHA1 (the certificate's thumbprint)" }
    $signtool = Get-Command signtool.exe -ErrorAction Stop
    $isccArgs += "/DSign"
    $isccArgs += "/Snorvi=`$q$($signtool.Source)`$q sign /fd sha256 /tr $TimestampUrl /td sha256 /sha1 $env:NORVI_SIGN_CERT_SHA1 `$f"
}
Run $iscc @isccArgs (Join-Path $PSScriptRoot "norvi.iss")
$setup = Join-Path $Build "installer\NORVI_CALLCENTER-Setup.exe"
if ($Sign) { Run signtool verify /pa /v $setup | Out-Null }
Step "done: $setup"
Write-Host "SHA-256: $((Get-FileHash -Algorithm SHA256 $setup).Hash.ToLowerInvariant())"
Write-Host "Sign the update manifest on the signing machine: norvi-sign-update sign --key publisher.pem --installer NORVI_CALLCENTER-Setup.exe ..."
