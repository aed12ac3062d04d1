pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Norvi.Ui

// One month of days to pick from, drawn here rather than by MonthGrid: all date arithmetic is on
// "yyyy-MM-dd" texts and local calendar days, so no time zone can shift a day. Days outside
// [first, last] (empty: no limit) cannot be picked. Arrow keys move the pick, Enter confirms it.
FocusScope {
    id: grid
    property string selected: ""
    property string first: ""
    property string last: ""
    // Days drawn as a band between two picks (the range picker).
    property string bandFrom: ""
    property string bandTo: ""
    property int year: 2000
    property int month: 0
    signal picked(string day)
    signal confirmed

    implicitWidth: 7 * 40
    implicitHeight: heading.implicitHeight + weekDays.implicitHeight + 6 * 40 + 8

    function pad(n, width) {
        let s = String(n)
        while (s.length < width)
            s = "0" + s
        return s
    }
    function iso(y, m, d) {
        const date = new Date(y, m, d, 12)
        return pad(date.getFullYear(), 4) + "-" + pad(date.getMonth() + 1, 2) + "-" + pad(date.getDate(), 2)
    }
    function parts(day) {
        return [Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 1, Number(day.slice(8, 10))]
    }
    function addDays(day, n) {
        const p = parts(day)
        return iso(p[0], p[1], p[2] + n)
    }
    function allowed(day) {
        return (first === "" || day >= first) && (last === "" || day <= last)
    }
    function show(day) {
        if (day === "")
            return
        const p = parts(day)
        year = p[0]
        month = p[1]
    }
    function move(n) {
        const next = addDays(selected !== "" ? selected : iso(year, month, 1), n)
        if (!allowed(next))
            return
        show(next)
        picked(next)
    }
    function shiftMonth(n) {
        const date = new Date(year, month + n, 1, 12)
        year = date.getFullYear()
        month = date.getMonth()
    }

    Keys.onLeftPressed: move(-1)
    Keys.onRightPressed: move(1)
    Keys.onUpPressed: move(-7)
    Keys.onDownPressed: move(7)
    Keys.onReturnPressed: confirmed()
    Keys.onEnterPressed: confirmed()

    Column {
        width: parent.width
        spacing: 0

        Row {
            id: heading
            width: parent.width
            IconButton {
                objectName: "previousMonth"
                glyph: "\ue5cb"
                name: "Mes anterior"
                focusPolicy: Qt.NoFocus
                onClicked: grid.shiftMonth(-1)
            }
            PlainLabel {
                objectName: "monthTitle"
                width: parent.width - 2 * 48
                height: 48
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.bold: true
                text: {
                    const name = Qt.locale("pt_BR").standaloneMonthName(grid.month, Locale.LongFormat)
                    return name.charAt(0).toUpperCase() + name.slice(1) + " " + grid.year
                }
            }
            IconButton {
                objectName: "nextMonth"
                glyph: "\ue5cc"
                name: "Proximo mes"
                focusPolicy: Qt.NoFocus
                onClicked: grid.shiftMonth(1)
            }
        }

        Row {
            id: weekDays
            Repeater {
                model: 7
                PlainLabel {
                    required property int index
                    width: grid.width / 7
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.onSurfaceVariant
                    text: Qt.locale("pt_BR").standaloneDayName(index, Locale.NarrowFormat).toUpperCase()
                    Accessible.ignored: true
                }
            }
        }

        Grid {
            columns: 7
            Repeater {
                // Six weeks from the Sunday on or before the first of the month.
                model: 42
                delegate: AbstractButton {
                    id: cell
                    required property int index
                    readonly property int lead: new Date(grid.year, grid.month, 1, 12).getDay()
                    readonly property string day: grid.iso(grid.year, grid.month, 1 - lead + index)
                    readonly property bool inMonth: grid.parts(day)[1] === grid.month
                    readonly property bool isSelected: day === grid.selected
                    readonly property bool inBand: grid.bandFrom !== "" && grid.bandTo !== ""
                                                   && day >= grid.bandFrom && day <= grid.bandTo
                    objectName: "day_" + day
                    width: grid.width / 7
                    height: 40
                    visible: inMonth
                    enabled: grid.allowed(day)
                    focusPolicy: Qt.NoFocus
                    background: Rectangle {
                        anchors.centerIn: parent
                        width: 36
                        height: 36
                        radius: 18
                        color: cell.isSelected ? Theme.primary
                                               : cell.inBand ? Theme.primaryContainer : "transparent"
                    }
                    contentItem: PlainLabel {
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: String(Number(cell.day.slice(8, 10)))
                        color: cell.isSelected ? Theme.onPrimary
                                               : cell.enabled ? Theme.onSurface : Theme.outline
                    }
                    Accessible.name: cell.day.slice(8, 10) + "/" + cell.day.slice(5, 7) + "/" + cell.day.slice(0, 4)
                    Accessible.onPressAction: clicked()
                    onClicked: {
                        grid.forceActiveFocus()
                        grid.picked(day)
                    }
                }
            }
        }
    }
}
