import QtQuick
import Norvi.Ui

// The window's alert item: each announcement shows it anew with the text as its name, which the
// accessibility bridge reports as an alert a screen reader speaks. It draws nothing.
Item {
    id: item
    required property Announcer announcer
    property string spoken: ""

    width: 1
    height: 1
    visible: false
    Accessible.role: Accessible.AlertMessage
    Accessible.name: spoken

    Connections {
        target: item.announcer
        function onAlertShown(text: string) {
            item.visible = false
            item.spoken = text
            item.visible = true
        }
    }
}
