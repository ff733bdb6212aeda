import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// An invoice's terms beside its currency: the quote it comes from and, once
// issued, its due date and status.
RowLayout {
    id: root

    required property InvoiceEditController controller

    spacing: 16

    Term {
        objectName: "origin"
        visible: root.controller.origin !== ""
        label: "Origine"
        value: root.controller.origin
    }
    Term {
        objectName: "dueDate"
        visible: !root.controller.draft
        label: "Échéance"
        value: root.controller.dueDate
    }
    Term {
        objectName: "status"
        label: "Statut"
        value: root.controller.statusLabel
    }
    Item {
        Layout.fillWidth: true
    }

    component Term: ColumnLayout {
        property string label
        property string value

        spacing: 2

        Label {
            text: parent.label
            font.pixelSize: Theme.smallSize
            color: Theme.mutedText
        }
        Label {
            text: parent.value
            font.pixelSize: Theme.bodySize
            font.weight: Font.DemiBold
            color: Theme.text
        }
    }
}
