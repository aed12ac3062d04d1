import QtQuick
import QtQuick.Controls
import Norvi.Ui

// Picks an hour and a minute; answers them as [hour, minute]. Up and down change the focused field, Tab
// moves between them, Enter confirms.
ModalDialog {
    id: dialog
    title: "Escolha o horario"

    function pad(n) {
        return n < 10 ? "0" + n : String(n)
    }
    function accept() {
        request.resolve([hours.value, minutes.value])
    }

    onRequestChanged: {
        if (!request)
            return
        hours.value = request.params.hour
        minutes.value = request.params.minute
    }

    Row {
        id: fields
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        // Both boxes with their "-" and "+" inside the dialog, however narrow the window.
        readonly property real boxWidth: Math.min(hours.implicitWidth,
                                                  (dialog.availableWidth - colon.width - 2 * spacing) / 2)

        SpinBox {
            id: hours
            objectName: "timeHours"
            width: fields.boxWidth
            focus: true
            from: 0
            to: 23
            editable: true
            wrap: true
            textFromValue: (value, locale) => dialog.pad(value)
            valueFromText: (text, locale) => Number(text)
            validator: IntValidator { bottom: 0; top: 23 }
            Keys.onReturnPressed: dialog.accept()
            Keys.onEnterPressed: dialog.accept()
            Accessible.name: "Hora"
        }
        PlainLabel {
            id: colon
            anchors.verticalCenter: parent.verticalCenter
            text: ":"
            font.pixelSize: 20 * Theme.textScale
            Accessible.ignored: true
        }
        SpinBox {
            id: minutes
            objectName: "timeMinutes"
            width: fields.boxWidth
            from: 0
            to: 59
            editable: true
            wrap: true
            textFromValue: (value, locale) => dialog.pad(value)
            valueFromText: (text, locale) => Number(text)
            validator: IntValidator { bottom: 0; top: 59 }
            Keys.onReturnPressed: dialog.accept()
            Keys.onEnterPressed: dialog.accept()
            Accessible.name: "Minuto"
        }
    }

    footer: DialogFooter {
        dialog: dialog
        cancelName: "timeCancel"
        okName: "timeOk"
        okText: "OK"
        okHighlighted: true
    }
    onAccepted: accept()
    onRejected: request.dismiss()
}
