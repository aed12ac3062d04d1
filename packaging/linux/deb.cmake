# `cpack` in a build folder makes norvi-radavazoro_<version>_<arch>.deb: the console and its
# desktop entry. Libraries come from dpkg-shlibdeps; the QML modules the pages import are loaded
# at run time, so no linker sees them and they are listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norvi-radavazoro)
set(CPACK_PACKAGE_VENDOR NORVI)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "NORVI RADAVAZORO call-center agent console")
set(CPACK_PACKAGE_DESCRIPTION
    "The desktop console a call-center agent keeps open all day: sign in, follow the calls, fill the dispositions.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# One package of the two Linux components (nothing else the tree might install).
set(CPACK_COMPONENTS_ALL console desktop)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "NORVI <suporte@norvi.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libmpv2 is loaded at run time (when a recording is first played), so shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libmpv2, qml6-module-qtquick, qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-templates, qml6-module-qtquick-window")
# The settings live in the Secret Service; a desktop session normally has one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | keepassxc")
include(CPack)
