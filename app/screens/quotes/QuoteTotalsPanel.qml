import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// How the total is built, and where labour, contingencies, discount and
// tax are entered.
Rectangle {
    id: panel

    required property QuoteTotals totals
    // Shown, not edited (an issued invoice).
    property bool readOnly: false

    implicitHeight: lines.implicitHeight + 16
    radius: 6
    color: Theme.surface
    border.color: Theme.divider

    ColumnLayout {
        id: lines
        anchors.fill: parent
        anchors.margins: 8
        spacing: 2

        TotalLine {
            Layout.fillWidth: true
            label: "Total matériels et fournitures"
            amount: panel.totals.materials
        }
        Divider {}
        AdjustableLine {
            readOnly: panel.readOnly
            objectName: "labor"
            Layout.fillWidth: true
            label: "Main-d'œuvre"
            currency: panel.totals.currency
            mode: panel.totals.laborMode
            value: panel.totals.laborValue
            error: panel.totals.laborError
            amount: panel.totals.labor
            onModeChosen: mode => panel.totals.laborMode = mode
            onValueEdited: text => panel.totals.laborValue = text
        }
        AdjustableLine {
            readOnly: panel.readOnly
            objectName: "contingency"
            Layout.fillWidth: true
            label: "Imprévus"
            currency: panel.totals.currency
            mode: panel.totals.contingencyMode
            value: panel.totals.contingencyValue
            error: panel.totals.contingencyError
            amount: panel.totals.contingency
            onModeChosen: mode => panel.totals.contingencyMode = mode
            onValueEdited: text => panel.totals.contingencyValue = text
        }
        Divider {}
        TotalLine {
            objectName: "subtotal"
            Layout.fillWidth: true
            look: "sub"
            label: panel.totals.subtotalLabel
            amount: panel.totals.subtotal
        }
        AdjustableLine {
            readOnly: panel.readOnly
            objectName: "discount"
            Layout.fillWidth: true
            label: "Remise"
            currency: panel.totals.currency
            mode: panel.totals.discountMode
            value: panel.totals.discountValue
            error: panel.totals.discountError
            amount: panel.totals.discount
            onModeChosen: mode => panel.totals.discountMode = mode
            onValueEdited: text => panel.totals.discountValue = text
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 2
            Layout.bottomMargin: 4
            spacing: 8

            Label {
                Layout.fillWidth: true
                text: panel.readOnly && panel.totals.taxPercent !== ""
                      ? panel.totals.taxLabel + " (" + panel.totals.taxPercent + " %)"
                      : panel.totals.taxLabel
                font.pixelSize: Theme.bodySize
                font.weight: Font.Medium
                color: Theme.text
                elide: Label.ElideRight
            }
            LineField {
                objectName: "taxPercent"
                visible: !panel.readOnly
                Layout.preferredWidth: 86
                horizontalAlignment: TextInput.AlignRight
                placeholderText: "0"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                suffix: "%"
                text: panel.totals.taxPercent
                error: panel.totals.taxError !== ""
                onTextEdited: panel.totals.taxPercent = text
            }
            LineAmount {
                Layout.preferredWidth: 116
                amount: panel.totals.tax
                error: panel.totals.taxError
            }
        }
        TotalLine {
            objectName: "total"
            Layout.fillWidth: true
            look: "strong"
            label: panel.totals.totalLabel
            amount: panel.totals.total
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        implicitHeight: 1
        color: Theme.divider
    }
}
