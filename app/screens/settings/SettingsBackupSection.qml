import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The "Sauvegarde" section of the settings page: the daily copy and its
// folder, a copy saved on demand, and the restore of a copy.
ColumnLayout {
    id: root

    spacing: 8

    BackupSectionController {
        id: backup
        ui: AppUi
        service: AppBackup
    }

    SectionTitle {
        Layout.fillWidth: true
        text: "Sauvegarde"
    }
    Label {
        objectName: "serverBackups"
        Layout.fillWidth: true
        visible: backup.onServer
        text: "Les données sont sur le serveur de l'entreprise : son administrateur en fait les sauvegardes."
        color: Theme.mutedText
        font.pixelSize: Theme.bodySize
        wrapMode: Label.Wrap
    }
    Card {
        Layout.fillWidth: true
        visible: !backup.onServer
        padding: 10

        RowLayout {
            anchors.fill: parent
            spacing: 12

            Icon {
                Layout.alignment: Qt.AlignTop
                name: "backup"
                size: 32
                color: Theme.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Label {
                    objectName: "lastCopy"
                    Layout.fillWidth: true
                    text: backup.lastCopyText
                    color: Theme.text
                    font.pixelSize: Theme.bodySize + 1
                    font.weight: Font.Medium
                    wrapMode: Label.Wrap
                }
                Label {
                    objectName: "copiesFolder"
                    Layout.fillWidth: true
                    text: backup.folderText
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallSize
                    wrapMode: Label.WrapAnywhere
                }
                Label {
                    objectName: "backupWork"
                    Layout.fillWidth: true
                    visible: backup.busy
                    text: backup.workText
                    color: Theme.primary
                    font.pixelSize: Theme.smallSize
                    font.weight: Font.Medium
                    wrapMode: Label.Wrap
                }
                Label {
                    objectName: "copyFailure"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: backup.failureText
                    color: Theme.red
                    font.pixelSize: Theme.smallSize
                    wrapMode: Label.Wrap
                }
            }
            IconButton {
                objectName: "openFolderButton"
                Layout.alignment: Qt.AlignTop
                iconName: "folder_open"
                iconColor: Theme.primary
                text: "Ouvrir le dossier"
                onClicked: backup.openFolderClicked()
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        visible: !backup.onServer
        spacing: 12

        FilledButton {
            objectName: "saveBackupButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            enabled: !backup.busy
            iconName: "save"
            text: "Sauvegarder maintenant…"
            onClicked: backup.saveNowClicked()
        }
        FilledButton {
            objectName: "restoreBackupButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            enabled: !backup.busy
            iconName: "restore"
            text: "Restaurer une sauvegarde…"
            onClicked: backup.restoreClicked()
        }
    }
}
