import QtQuick
import Norvi.Ui

// Picks one day between the request's "first" and "last"; answers it as "yyyy-MM-dd".
ModalDialog {
    id: dialog
    title: "Escolha a data"

    onRequestChanged: {
        if (!request)
            return
        grid.first = grid.month.dayOf(request.params.first)
        grid.last = grid.month.dayOf(request.params.last)
        grid.selected = grid.month.dayOf(request.params.initial)
        grid.show(grid.selected)
    }

    function accept() {
        if (grid.selected !== "" && grid.allowed(grid.selected))
            request.resolve(grid.selected)
    }

    DateGrid {
        id: grid
        objectName: "dateGrid"
        width: parent.width
        focus: true
        onPicked: day => selected = day
        onConfirmed: dialog.accept()
    }

    footer: DialogFooter {
        dialog: dialog
        cancelName: "dateCancel"
        okName: "dateOk"
        okText: "OK"
        okEnabled: grid.selected !== ""
        okHighlighted: true
    }
    onAccepted: accept()
    onRejected: request.dismiss()
}
