import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The "Base de données" section of the settings page: the file of this
// computer or the firm's shared server, a test of the connection, the choice
// kept for the next start, and the copy of this computer's data to the server.
ColumnLayout {
    id: root

    spacing: 8

    DatabaseSectionController {
        id: database
        ui: AppUi
    }

    SectionTitle {
        Layout.fillWidth: true
        text: "Base de données"
    }
    Label {
        objectName: "currentStore"
        Layout.fillWidth: true
        text: database.currentText
            + (database.fromEnvironment ? " Réglée par l'administrateur (variable VELMOR_DATABASE)." : "")
        color: Theme.mutedText
        font.pixelSize: Theme.bodySize
        wrapMode: Label.WrapAnywhere
    }
    SegmentedChoice {
        objectName: "engineChoice"
        enabled: !database.fromEnvironment && !database.busy
        segments: ["Fichier sur cet ordinateur", "Serveur partagé"]
        currentIndex: database.onServer ? 1 : 0
        onChosen: index => database.onServer = index === 1
    }
    GridLayout {
        objectName: "serverFields"
        Layout.fillWidth: true
        visible: database.onServer
        enabled: !database.fromEnvironment && !database.busy
        columns: root.width > 560 ? 2 : 1
        columnSpacing: 12
        rowSpacing: 0

        Field {
            objectName: "hostField"
            Layout.fillWidth: true
            label: "Serveur (nom ou adresse)"
            text: database.host
            onChanged: typed => database.host = typed
        }
        Field {
            objectName: "portField"
            Layout.fillWidth: true
            label: "Port"
            keyboardType: Field.Number
            text: database.port
            onChanged: typed => database.port = typed
        }
        Field {
            objectName: "databaseField"
            Layout.fillWidth: true
            label: "Base de données"
            text: database.database
            onChanged: typed => database.database = typed
        }
        Field {
            objectName: "userField"
            Layout.fillWidth: true
            label: "Utilisateur"
            text: database.user
            onChanged: typed => database.user = typed
        }
        Field {
            objectName: "passwordField"
            Layout.fillWidth: true
            label: "Mot de passe"
            keyboardType: Field.Password
            text: database.password
            onChanged: typed => database.password = typed
        }
        ComboField {
            objectName: "tlsField"
            Layout.fillWidth: true
            label: "Chiffrement TLS"
            model: database.tlsModes
            currentIndex: database.tlsMode
            onChosen: index => database.tlsMode = index
        }
    }
    Label {
        objectName: "tlsWarning"
        Layout.fillWidth: true
        visible: database.onServer && text !== ""
        text: database.tlsWarning
        color: Theme.orange
        font.pixelSize: Theme.bodySize
        wrapMode: Label.Wrap
    }
    Label {
        objectName: "certificatePlace"
        Layout.fillWidth: true
        visible: database.onServer && database.tlsWarning === ""
        text: database.certificateText
        color: Theme.mutedText
        font.pixelSize: Theme.bodySize
        wrapMode: Label.Wrap
    }
    Label {
        objectName: "databaseStatus"
        Layout.fillWidth: true
        visible: text !== ""
        text: database.statusText
        color: database.statusFailed ? Theme.red : Theme.primary
        font.pixelSize: Theme.bodySize
        wrapMode: Label.Wrap
    }
    ProgressBar {
        objectName: "copyProgress"
        Layout.fillWidth: true
        visible: database.copyProgress >= 0
        value: Math.max(0, database.copyProgress)
    }
    Flow {
        Layout.fillWidth: true
        spacing: 12

        OutlinedButton {
            objectName: "testConnectionButton"
            visible: database.onServer
            enabled: !database.busy
            iconName: "check_circle"
            text: "Tester la connexion"
            onClicked: database.testClicked()
        }
        OutlinedButton {
            objectName: "copyToServerButton"
            visible: database.onServer && database.canCopy
            enabled: !database.busy
            iconName: "upload"
            text: "Copier mes données vers le serveur"
            onClicked: database.copyClicked()
        }
        FilledButton {
            objectName: "saveDatabaseButton"
            implicitHeight: 40
            visible: !database.fromEnvironment
            enabled: !database.busy
            iconName: "save"
            text: "Enregistrer le choix"
            onClicked: database.saveClicked()
        }
    }
}
