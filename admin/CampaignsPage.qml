pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui
import Norvi.Admin

Page {
    id: page
    required property CampaignsScreen screen

    header: TitleBar {
        title: "Editar campanha"
        showBack: true
        onBack: page.screen.close()
        IconButton {
            objectName: "refreshButton"
            glyph: "\ue5d5"
            name: "Atualizar"
            color: Theme.onPrimary
            enabled: !page.screen.list.loading
            onClicked: page.screen.list.refresh()
        }
    }

    LoadedListBody {
        anchors.fill: parent
        list: page.screen.list
        takesFocusWhenShown: true
        delegate: ListRow {
            id: entry
            objectName: "campaignEntry"
            required property var itemId
            required property string name
            width: ListView.view.width
            height: 64
            focusPolicy: Qt.StrongFocus
            Accessible.name: name
            Accessible.onPressAction: clicked()
            onClicked: page.screen.open(entry.itemId, entry.name)
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    width: 40; height: 40; radius: 20
                    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
                    Icon { anchors.centerIn: parent; glyph: "\uef49"; size: 22; color: Theme.primary; Accessible.ignored: true }
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: entry.name
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Icon { glyph: "\ue5cc"; size: 22; color: Theme.onSurfaceVariant; Accessible.ignored: true }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.outline
                opacity: 0.25
            }
        }
    }
}
