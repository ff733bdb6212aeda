pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The client list: search on the name or the phone, one row per stored client
// by name, the client dialog on a click or Enter, and deletion (after a
// question) from the bin, a long press, a right click or the Delete key.
Page {
    id: page

    title: "Clients"
    background: Rectangle {
        color: Theme.window
    }

    ClientsController {
        id: controller
        ui: AppUi
    }

    Component.onCompleted: controller.reload()

    // A popup closing gives the focus back to the window, not to the list.
    Connections {
        target: controller

        function onDialogClosed() {
            if (list.visible)
                list.forceActiveFocus()
        }
    }

    header: TitleBar {
        title: page.title
    }

    PageShortcut {
        page: page
        sequence: "Ctrl+N"
        onActivated: controller.newClientClicked()
    }
    PageShortcut {
        page: page
        sequence: "Ctrl+F"
        onActivated: search.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SearchField {
            id: search
            objectName: "search"
            Layout.fillWidth: true
            Layout.margins: 12
            Layout.bottomMargin: 4
            placeholderText: "Rechercher"
            text: controller.search
            onEdited: text => controller.search = text
            Keys.onDownPressed: list.forceActiveFocus()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "clientList"
                anchors.fill: parent
                visible: controller.ready && count > 0
                clip: true
                activeFocusOnTab: true
                model: controller.clients
                bottomMargin: 88
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                // A new search leaves no row current: the list takes the
                // first one with the focus, and a key without a row does
                // nothing.
                onActiveFocusChanged: {
                    if (activeFocus && currentIndex < 0 && count > 0)
                        currentIndex = 0
                }
                Keys.onReturnPressed: editCurrent()
                Keys.onEnterPressed: editCurrent()
                Keys.onDeletePressed: {
                    if (currentIndex >= 0)
                        controller.deleteClicked(currentIndex)
                }

                function editCurrent() {
                    if (currentIndex >= 0)
                        controller.rowClicked(currentIndex)
                }

                delegate: ClientRow {
                    id: row

                    required property int index

                    width: ListView.view.width
                    deletable: true
                    onClicked: controller.rowClicked(row.index)
                    onDeleteRequested: controller.deleteClicked(row.index)
                }
            }

            BusyIndicator {
                objectName: "progress"
                anchors.centerIn: parent
                running: !controller.ready
                visible: running
                Material.accent: Theme.primary
            }

            Label {
                objectName: "emptyText"
                anchors.centerIn: parent
                visible: controller.ready && list.count === 0
                width: Math.min(parent.width - 48, 460)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Label.Wrap
                text: Forms.emptyListText("Aucun client.", "client", controller.search)
                font.pixelSize: Theme.mediumTitleSize
                color: Theme.mutedText
            }
        }
    }

    FloatingButton {
        objectName: "newClient"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "person_add"
        text: "Nouveau client"
        onClicked: controller.newClientClicked()
    }
}
