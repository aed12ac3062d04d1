// Linked into every executable so the static QML module's types and files are registered.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(NorviPlugin)
