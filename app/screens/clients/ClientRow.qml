import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// One client of a list, drawn alike wherever clients are listed: a round
// avatar with the name's initial, the name, the phone and e-mail below it,
// and what the client still owes on its invoices, in orange, when the list
// reads it and it is not nothing.
// Where clients may be deleted, a bin at the right, a long press and a right
// click all ask to delete the client.
ItemDelegate {
    id: row

    required property string name
    required property string initial
    required property string subtitle
    required property string owed
    property bool deletable: false

    signal deleteRequested()

    leftPadding: 16
    rightPadding: deletable ? 6 : 16
    topPadding: 8
    bottomPadding: 8
    highlighted: ListView.isCurrentItem && (ListView.view?.activeFocus ?? false)
    onPressAndHold: {
        if (deletable)
            deleteRequested()
    }

    RightClickArea {
        enabled: row.deletable
        onClicked: row.deleteRequested()
    }

    contentItem: RowLayout {
        spacing: 14

        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: width / 2
            color: Theme.primaryContainer

            Label {
                objectName: "avatar"
                anchors.centerIn: parent
                text: row.initial
                font.pixelSize: Theme.mediumTitleSize + 1
                font.weight: Font.DemiBold
                color: Theme.primary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                Layout.fillWidth: true
                text: row.name
                font.pixelSize: Theme.bodySize + 1
                font.weight: Font.Medium
                color: Theme.text
                elide: Label.ElideRight
                maximumLineCount: 1
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: row.subtitle
                font.pixelSize: Theme.bodySize
                color: Theme.mutedText
                elide: Label.ElideRight
                maximumLineCount: 1
            }
            Label {
                objectName: "owed"
                Layout.fillWidth: true
                visible: text !== ""
                text: row.owed
                font.pixelSize: Theme.bodySize
                font.weight: Font.DemiBold
                color: Theme.orange
                elide: Label.ElideRight
                maximumLineCount: 1
            }
        }
        IconButton {
            objectName: "deleteClient"
            visible: row.deletable
            iconName: "delete"
            iconColor: Theme.mutedText
            iconSize: 22
            text: "Supprimer"
            focusPolicy: Qt.NoFocus
            onClicked: row.deleteRequested()
        }
    }

    background: ListRowBackground {
        pressed: row.down
        lit: row.highlighted || row.hovered
    }
}
