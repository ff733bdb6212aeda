import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The head of the lines table on a wide sheet, with the same columns as the
// wide lines under it (without the column of their delete buttons while
// they are read-only).
Rectangle {
    id: root

    required property string currency
    property bool readOnly: false

    implicitHeight: 34
    color: Theme.primary
    radius: 3

    RowLayout {
        anchors.fill: parent
        spacing: 0

        HeaderCell {
            Layout.preferredWidth: 30
            text: "N°"
            horizontalAlignment: Text.AlignHCenter
        }
        HeaderCell {
            Layout.fillWidth: true
            text: "Désignation"
        }
        HeaderCell {
            Layout.preferredWidth: 70
            text: "Qté"
        }
        HeaderCell {
            Layout.preferredWidth: 74
            text: "Unité"
        }
        HeaderCell {
            Layout.preferredWidth: 110
            text: "P.U. (" + root.currency + ")"
        }
        HeaderCell {
            Layout.preferredWidth: 120
            text: "Montant"
            horizontalAlignment: Text.AlignRight
        }
        Item {
            visible: !root.readOnly
            Layout.preferredWidth: 40
        }
    }

    component HeaderCell: Label {
        leftPadding: 6
        rightPadding: 6
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.titleBarText
        elide: Label.ElideRight
    }
}
