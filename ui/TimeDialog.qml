import QtQuick
import QtQuick.Controls
import Norvi.Ui

// Picks an hour and a minute; answers "HH:mm:00". Up and down change the focused field, Tab
// moves between them, Enter confirms.
ModalDialog {
    id: dialog
    title: "Escolha o horario"

    function pad(n) {
        return n < 10 ? "0" + n : String(n)
    }
    function accept() {
        request.resolve(pad(hours.value) + ":" + pad(minutes.value) + ":00")
    }

    onRequestChanged: {
        if (!request)
            return
        const initial = request.params.initial
        const valid = initial && !isNaN(initial.getTime())
        const text = valid ? Qt.formatTime(initial, "HH:mm") : "08:00"
        hours.value = Number(text.slice(0, 2))
        minutes.value = Number(text.slice(3, 5))
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12

        SpinBox {
            id: hours
            objectName: "timeHours"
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
            anchors.verticalCenter: parent.verticalCenter
            text: ":"
            font.pixelSize: 20
            Accessible.ignored: true
        }
        SpinBox {
            id: minutes
            objectName: "timeMinutes"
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
