import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// Shown at start when the store is on the firm's server and no keychain keeps
// the password: the person types it (it stays in memory for this run), or
// opens the file of this computer instead.
Page {
    id: root

    // "marie@serveur:5432/velmor"
    required property string server
    // Why the last try failed; empty at the first one.
    required property string errorText
    // The start-up, which goes on with connectWithPassword or openLocalFile.
    required property Application startup

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.window

    header: TitleBar {
        title: "Velmor Devis – connexion au serveur"
    }

    function connect() {
        if (password.text !== "")
            root.startup.connectWithPassword(password.text)
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 460)
        spacing: 8

        Label {
            Layout.fillWidth: true
            text: "Mot de passe pour " + root.server
            font.pixelSize: 16
            color: Theme.text
            wrapMode: Label.Wrap
        }
        Field {
            id: password
            objectName: "passwordField"
            Layout.fillWidth: true
            label: "Mot de passe"
            keyboardType: Field.Password
            error: root.errorText !== "" ? "Connexion refusée" : ""
            focus: true
            onAccepted: root.connect()
        }
        Label {
            objectName: "connectionError"
            Layout.fillWidth: true
            visible: root.errorText !== ""
            text: root.errorText
            color: Theme.red
            wrapMode: Label.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 12

            OutlinedButton {
                objectName: "localFileButton"
                iconName: "folder_open"
                text: "Ouvrir le fichier de cet ordinateur"
                onClicked: root.startup.openLocalFile()
            }
            Item { Layout.fillWidth: true }
            FilledButton {
                objectName: "connectButton"
                implicitHeight: 40
                iconName: "check"
                text: "Se connecter"
                enabled: password.text !== ""
                onClicked: root.connect()
            }
        }
    }

    Component.onCompleted: password.forceActiveFocus()
}
