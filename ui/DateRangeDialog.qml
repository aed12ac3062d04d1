import QtQuick
import Norvi.Ui

// Picks a period: the first click sets its start, the second its end (a day before the start
// starts again from there). Answers ["yyyy-MM-dd", "yyyy-MM-dd"].
ModalDialog {
    id: dialog
    title: "Escolha o periodo"
    property string from: ""
    property string to: ""

    function isoOf(value) {
        return value && !isNaN(value.getTime()) ? Qt.formatDate(value, "yyyy-MM-dd") : ""
    }
    function shown(day) {
        return day === "" ? "--/--/----" : day.slice(8, 10) + "/" + day.slice(5, 7) + "/" + day.slice(0, 4)
    }
    function pick(day) {
        if (from === "" || to !== "" || day < from) {
            from = day
            to = ""
        } else {
            to = day
        }
        grid.selected = day
    }
    function accept() {
        if (from !== "" && to !== "")
            request.resolve([from, to])
    }

    onRequestChanged: {
        if (!request)
            return
        grid.first = isoOf(request.params.first)
        grid.last = isoOf(request.params.last)
        from = isoOf(request.params.from)
        to = isoOf(request.params.to)
        if (to !== "" && to < from)
            to = ""
        grid.selected = to !== "" ? to : from
        grid.show(from !== "" ? from : Qt.formatDate(new Date(), "yyyy-MM-dd"))
    }

    Column {
        width: parent.width
        spacing: 8

        PlainLabel {
            objectName: "rangeText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "De " + dialog.shown(dialog.from) + " ate " + dialog.shown(dialog.to)
            Accessible.name: text
        }
        DateGrid {
            id: grid
            objectName: "dateRangeGrid"
            width: parent.width
            focus: true
            bandFrom: dialog.from
            bandTo: dialog.to
            onPicked: day => dialog.pick(day)
            onConfirmed: dialog.accept()
        }
    }

    footer: DialogFooter {
        dialog: dialog
        cancelName: "dateRangeCancel"
        okName: "dateRangeOk"
        okText: "OK"
        okEnabled: dialog.from !== "" && dialog.to !== ""
        okHighlighted: true
    }
    onAccepted: accept()
    onRejected: request.dismiss()
}
