// Linked into every executable so the static QML modules' types and files are registered.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(NorviPlugin)
Q_IMPORT_QML_PLUGIN(NorviSoftwarePlugin)
