pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The quote's client: one of the stored clients, searched by name, or a new one
// typed in. Opened through AppUi with `clients`; closes with a client, or with
// nothing. "Nouveau" switches to the new client's fields for good.
BottomSheet {
    id: root

    // A list of clients, as the editor hands it over.
    property var clients
    property bool creating: false

    signal done(var result)

    height: Math.round(parent.height * 0.75)
    topPadding: 8
    bottomPadding: 16

    ClientPickerModel {
        id: picker
        clients: root.clients
    }

    onOpened: search.forceActiveFocus()

    function startNewClient() {
        fields.name = picker.search
        creating = true
        fields.focusName()
    }

    function useNewClient() {
        if (!fields.check())
            return
        const client = picker.newClient(fields.name, fields.phone, fields.email, fields.address)
        if (client !== undefined)
            done(client)
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: root.availableHeight - 16
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        spacing: 8

        // The list of clients.
        RowLayout {
            visible: !root.creating
            Layout.fillWidth: true
            spacing: 8

            SearchField {
                id: search
                objectName: "clientSearch"
                Layout.fillWidth: true
                placeholderText: "Rechercher"
                text: picker.search
                onEdited: text => picker.search = text
                Keys.onDownPressed: list.forceActiveFocus()
            }
            Button {
                id: newClientButton
                objectName: "newClient"
                flat: true
                text: "Nouveau"
                Material.foreground: Theme.primary
                onClicked: root.startNewClient()
                contentItem: IconText {
                    iconName: "person_add"
                    text: newClientButton.text
                }
            }
        }

        Item {
            visible: !root.creating
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "clients"
                anchors.fill: parent
                clip: true
                model: picker
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Keys.onReturnPressed: chooseCurrent()
                Keys.onEnterPressed: chooseCurrent()

                // After a search no row is current: the keys then choose nothing.
                function chooseCurrent() {
                    const client = picker.clientAt(currentIndex)
                    if (client !== undefined)
                        root.done(client)
                }

                delegate: ClientRow {
                    id: entry

                    required property int index

                    width: ListView.view.width
                    onClicked: root.done(picker.clientAt(entry.index))
                }
            }

            Label {
                objectName: "noClient"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: list.count === 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Label.Wrap
                text: Forms.emptyListText("Aucun client.", "client", picker.search)
                font.pixelSize: Theme.bodySize + 1
                color: Theme.mutedText
            }
        }

        // A new client.
        ColumnLayout {
            visible: root.creating
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Label {
                Layout.bottomMargin: 6
                text: "Nouveau client"
                font.pixelSize: Theme.mediumTitleSize
                font.weight: Font.Medium
                color: Theme.text
            }
            ClientFields {
                id: fields
                Layout.fillWidth: true
                onAccepted: root.useNewClient()
            }
            Button {
                objectName: "useClient"
                Layout.fillWidth: true
                Layout.topMargin: 8
                highlighted: true
                Material.accent: Theme.primary
                text: "Utiliser ce client"
                font.capitalization: Font.MixedCase
                onClicked: root.useNewClient()
            }
            Item {
                Layout.fillHeight: true
            }
        }
    }
}
