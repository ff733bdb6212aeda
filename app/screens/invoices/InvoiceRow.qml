import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// One invoice of the list: the client and, under it, the number ("Brouillon"
// for a draft) and the date; at the right the total, what remains and the
// status in its colour. Roles of InvoiceListModel.
ItemDelegate {
    id: row

    required property string number
    required property string client
    required property string date
    required property string total
    required property string remaining
    required property string status
    required property string statusLabel

    leftPadding: 16
    rightPadding: 16
    topPadding: 10
    bottomPadding: 10
    highlighted: ListView.isCurrentItem && (ListView.view?.activeFocus ?? false)

    contentItem: RowLayout {
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                Layout.fillWidth: true
                text: row.client !== "" ? row.client : "Client non renseigné"
                font.pixelSize: Theme.bodySize + 2
                font.weight: Font.Medium
                color: row.client !== "" ? Theme.text : Theme.mutedText
                elide: Label.ElideRight
                maximumLineCount: 1
            }
            Label {
                Layout.fillWidth: true
                text: row.number + " · " + row.date
                font.pixelSize: Theme.bodySize
                color: Theme.mutedText
                elide: Label.ElideRight
                maximumLineCount: 1
            }
        }
        ColumnLayout {
            spacing: 2

            Label {
                Layout.alignment: Qt.AlignRight
                text: row.total
                font.pixelSize: Theme.bodySize + 1
                font.bold: true
                color: Theme.text
            }
            Label {
                objectName: "remaining"
                Layout.alignment: Qt.AlignRight
                visible: row.remaining !== ""
                text: row.remaining
                font.pixelSize: Theme.smallSize
                color: Theme.mutedText
            }
            Label {
                objectName: "statusLabel"
                Layout.alignment: Qt.AlignRight
                text: row.statusLabel
                font.pixelSize: Theme.smallSize
                font.weight: Font.Medium
                color: Theme.invoiceStatusColor(row.status)
            }
        }
    }

    background: ListRowBackground {
        pressed: row.down
        lit: row.highlighted || row.hovered
    }
}
