import QtQuick
import Norvi.Ui

// Picks a period: the first click sets its start, the second its end (a day before the start
// starts again from there). Answers ["yyyy-MM-dd", "yyyy-MM-dd"].
ModalDialog {
    id: dialog
    title: "Escolha o periodo"
    property string from: ""
    property string to: ""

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
        grid.first = grid.month.dayOf(request.params.first)
        grid.last = grid.month.dayOf(request.params.last)
        from = grid.month.dayOf(request.params.from)
        to = grid.month.dayOf(request.params.to)
        if (to !== "" && to < from)
            to = ""
        grid.selected = to !== "" ? to : from
        grid.show(from)
    }

    Column {
        width: parent.width
        spacing: 8

        PlainLabel {
            objectName: "rangeText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "De " + grid.month.spoken(dialog.from) + " ate " + grid.month.spoken(dialog.to)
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
