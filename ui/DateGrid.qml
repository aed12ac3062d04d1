pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Norvi.Ui

// One month of days to pick from, drawn here rather than by MonthGrid: the days and their rules
// come from a MonthModel, as "yyyy-MM-dd" texts. Days outside [first, last] (empty: no limit)
// cannot be picked; today is ringed. Arrow keys move the pick, Enter confirms it.
FocusScope {
    id: grid
    property alias selected: month.selected
    property alias first: month.first
    property alias last: month.last
    // Days drawn as a band between two picks (the range picker).
    property alias bandFrom: month.bandFrom
    property alias bandTo: month.bandTo
    readonly property MonthModel month: MonthModel { id: month }
    signal picked(string day)
    signal confirmed

    implicitWidth: 7 * 40
    implicitHeight: heading.implicitHeight + weekDays.implicitHeight + month.weeks * 40 + 8

    function show(day) {
        month.show(day)
    }
    function allowed(day) {
        return month.allowed(day)
    }
    function move(n) {
        const next = month.step(n)
        if (next !== "")
            picked(next)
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
                onClicked: month.shiftMonth(-1)
            }
            PlainLabel {
                objectName: "monthTitle"
                width: parent.width - 2 * 48
                height: 48
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.bold: true
                text: month.title
            }
            IconButton {
                objectName: "nextMonth"
                glyph: "\ue5cc"
                name: "Proximo mes"
                focusPolicy: Qt.NoFocus
                onClicked: month.shiftMonth(1)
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
                model: month
                delegate: AbstractButton {
                    id: cell
                    required property string day
                    required property int number
                    required property bool inMonth
                    required property bool selectable
                    required property bool isToday
                    required property bool isSelected
                    required property bool inBand
                    required property string spoken
                    objectName: inMonth ? "day_" + day : ""
                    width: grid.width / 7
                    height: 40
                    // Days of the weeks around the month keep their place, unseen.
                    opacity: inMonth ? 1 : 0
                    enabled: inMonth && selectable
                    focusPolicy: Qt.NoFocus
                    background: Rectangle {
                        anchors.centerIn: parent
                        width: 36
                        height: 36
                        radius: 18
                        color: cell.isSelected ? Theme.primary
                                               : cell.inBand ? Theme.primaryContainer : "transparent"
                        border.width: cell.isToday && !cell.isSelected ? 1.5 : 0
                        border.color: Theme.primary
                    }
                    contentItem: PlainLabel {
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: String(cell.number)
                        font.bold: cell.isToday
                        color: cell.isSelected ? Theme.onPrimary
                                               : cell.isToday ? Theme.primary : Theme.onSurface
                        // Days that cannot be picked are faint, not merely grey.
                        opacity: cell.enabled ? 1 : 0.32
                    }
                    Accessible.name: cell.isToday ? cell.spoken + ", hoje" : cell.spoken
                    Accessible.ignored: !cell.inMonth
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
