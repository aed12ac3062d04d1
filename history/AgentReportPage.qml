pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui
import Norvi.History

Page {
    id: page
    required property AgentReportScreen screen
    readonly property var cardLooks: [
        { glyph: "\ue425", tint: Theme.statTints[0] },   // timer
        { glyph: "\ue86c", tint: Theme.statTints[1] },   // check circle
        { glyph: "\ue0b5", tint: Theme.statTints[2] },   // incoming call
        { glyph: "\ue0b0", tint: Theme.statTints[3] },   // telephone
        { glyph: "\ue036", tint: Theme.statTints[4] },   // pause circle
        { glyph: "\ue9e4", tint: Theme.statTints[5] }    // speed
    ]

    header: TitleBar {
        title: "Relatório do agente"
        showBack: true
        onBack: page.screen.close()
        IconButton {
            glyph: "\ue916"
            name: "Período"
            color: Theme.onPrimary
            onClicked: page.screen.pickRange()
        }
        IconButton {
            glyph: "\ue5d5"
            name: "Atualizar"
            color: Theme.onPrimary
            enabled: !page.screen.report.loading
            onClicked: page.screen.report.refresh()
        }
    }

    // One line of a section, with a bar of its share beside the figures.
    component SectionLine: RowLayout {
        id: line
        property string glyph
        property color tint
        required property var modelData
        width: parent ? parent.width : 0
        spacing: 10
        Icon { glyph: line.glyph; size: 20; color: line.tint }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            RowLayout {
                Layout.fillWidth: true
                PlainLabel {
                    Layout.fillWidth: true
                    text: line.modelData.title
                    elide: Text.ElideRight
                }
                PlainLabel {
                    text: line.modelData.value
                    font.weight: Font.DemiBold
                }
            }
            Rectangle {
                Layout.fillWidth: true
                height: 6
                radius: 3
                color: Qt.rgba(line.tint.r, line.tint.g, line.tint.b, 0.12)
                Accessible.ignored: true
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, line.modelData.share))
                    height: parent.height
                    radius: 3
                    color: line.tint
                }
            }
        }
        Accessible.role: Accessible.StaticText
        Accessible.name: modelData.title + ": " + modelData.value
    }

    component SectionTitle: PlainLabel {
        font.bold: true
        font.pixelSize: 15 * Theme.textScale
        topPadding: 12
        Accessible.role: Accessible.Heading
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            PlainLabel {
                Layout.fillWidth: true
                objectName: "reportPeriod"
                text: page.screen.periodText
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            TextButton { text: "Hoje"; onClicked: page.screen.quick(0) }
            TextButton { text: "7d"; onClicked: page.screen.quick(7) }
            TextButton { text: "30d"; onClicked: page.screen.quick(30) }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outline; opacity: 0.3 }

        LoadedListBody {
            Layout.fillWidth: true
            Layout.fillHeight: true
            list: page.screen.report
            takesFocusWhenShown: true
            delegate: Column {
                id: body
                required property var modelData
                width: ListView.view.width
                padding: 16
                spacing: 8
                readonly property real inner: width - 32
                // The list's one stop: the keyboard scrolls it with the arrows and the page keys,
                // a screen reader reads its lines from here.
                Accessible.role: Accessible.Pane
                Accessible.name: "Relatório, " + page.screen.periodText

                PlainLabel {
                    width: body.inner
                    text: page.screen.displayName
                    font.bold: true
                    font.pixelSize: 18 * Theme.textScale
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Heading
                }
                PlainLabel {
                    visible: text !== ""
                    text: body.modelData.agentLine
                    color: Theme.onSurfaceVariant
                }
                Grid {
                    columns: 2
                    spacing: 10
                    Repeater {
                        model: body.modelData.cards
                        delegate: StatCard {
                            required property var modelData
                            required property int index
                            width: (body.inner - 10) / 2
                            label: modelData.label
                            value: modelData.value
                            glyph: page.cardLooks[index].glyph
                            tint: page.cardLooks[index].tint
                        }
                    }
                }
                PlainLabel {
                    width: body.inner
                    visible: text !== ""
                    text: body.modelData.sessionsLine
                    font.pixelSize: 12 * Theme.textScale
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                }

                SectionTitle { visible: body.modelData.breaks.length > 0; text: "Pausas por tipo" }
                Repeater {
                    model: body.modelData.breaks
                    delegate: SectionLine {
                        width: body.inner
                        glyph: "\ue034"
                        tint: Theme.statTints[4]
                    }
                }

                SectionTitle { visible: body.modelData.statuses.length > 0; text: "Chamadas por status" }
                Repeater {
                    model: body.modelData.statuses
                    delegate: SectionLine {
                        width: body.inner
                        glyph: "\ue0b0"
                        tint: Theme.statTints[3]
                    }
                }

                RowLayout {
                    width: body.inner
                    visible: body.modelData.options.length > 0
                    SectionTitle { Layout.fillWidth: true; text: "Tabulações (formulário)" }
                    PlainLabel {
                        Layout.alignment: Qt.AlignBottom
                        text: body.modelData.tabulationsTotal
                        font.pixelSize: 12 * Theme.textScale
                        color: Theme.onSurfaceVariant
                    }
                }
                Repeater {
                    model: body.modelData.options
                    delegate: SectionLine {
                        width: body.inner
                        glyph: "\ue896"
                        tint: Theme.statTints[1]
                    }
                }
            }
        }
    }
}
