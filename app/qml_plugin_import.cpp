// Linked into every executable so the static QML modules' types and files are registered.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(NorviPlugin)
Q_IMPORT_QML_PLUGIN(Norvi_UiPlugin)
Q_IMPORT_QML_PLUGIN(Norvi_UpdatePlugin)
Q_IMPORT_QML_PLUGIN(Norvi_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Norvi_ConsolePlugin)
Q_IMPORT_QML_PLUGIN(Norvi_FollowUpPlugin)
Q_IMPORT_QML_PLUGIN(Norvi_HistoryPlugin)
Q_IMPORT_QML_PLUGIN(Norvi_AdminPlugin)
Q_IMPORT_QML_PLUGIN(Norvi_CrmPlugin)
Q_IMPORT_QML_PLUGIN(Norvi_WhatsAppPlugin)
Q_IMPORT_QML_PLUGIN(NorviSoftwarePlugin)
