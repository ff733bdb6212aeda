import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// Shown instead of the program when it could not start: the error and where it
// happened, selectable so that the person can copy them for the support.
Page {
    id: root

    required property string errorText
    required property string trail
    // The start-up, when the store's server did not answer: it may try again,
    // ask for the password or open the file of this computer instead.
    property Application startup: null

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.window

    header: TitleBar {
        title: "Velmor Devis – erreur au démarrage"
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        // Sized by the window, never by its text (which wraps to the width).
        implicitWidth: 400
        implicitHeight: 300
        contentWidth: availableWidth

        ColumnLayout {
            width: scroll.availableWidth - 40
            x: 20
            spacing: 0

            Label {
                Layout.fillWidth: true
                Layout.topMargin: 20
                text: "Velmor Devis n'a pas pu démarrer. Envoyez une capture de cet écran au support ZELMAQ."
                font.pixelSize: 16
                color: Theme.text
                wrapMode: Label.Wrap
            }
            TextEdit {
                objectName: "errorText"
                Layout.fillWidth: true
                Layout.topMargin: 16
                text: root.errorText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.bold: true
                font.pixelSize: Theme.bodySize
                color: Theme.red
                selectionColor: Theme.primary
            }
            TextEdit {
                objectName: "trailText"
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.bottomMargin: 20
                text: root.trail
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: 11
                color: Theme.text
                selectionColor: Theme.primary
            }
            Flow {
                Layout.fillWidth: true
                Layout.bottomMargin: 20
                visible: root.startup !== null
                spacing: 12

                FilledButton {
                    objectName: "retryButton"
                    implicitHeight: 40
                    iconName: "refresh"
                    text: "Réessayer"
                    onClicked: root.startup.retry()
                }
                OutlinedButton {
                    objectName: "passwordButton"
                    iconName: "edit"
                    text: "Saisir le mot de passe"
                    onClicked: root.startup.askPassword()
                }
                OutlinedButton {
                    objectName: "localFileButton"
                    iconName: "folder_open"
                    text: "Ouvrir le fichier de cet ordinateur"
                    onClicked: root.startup.openLocalFile()
                }
            }
        }
    }
}
