import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// A default of new quotes given as a percentage or an amount: its label, the
// choice "%" / "Montant" and the value.
RowLayout {
    id: root

    required property SettingsController controller
    required property string label
    // The setting of the value.
    required property string key
    // 0 for "%", 1 for "Montant".
    required property int mode

    signal modeChosen(int mode)

    spacing: 0

    Label {
        Layout.fillWidth: true
        text: root.label
        color: Theme.text
        font.pixelSize: Theme.bodySize + 1
        elide: Label.ElideRight
    }
    SegmentedChoice {
        objectName: "modeChoice"
        segments: ["%", "Montant"]
        currentIndex: root.mode
        onChosen: index => root.modeChosen(index)
    }
    SettingsField {
        Layout.preferredWidth: 90
        Layout.leftMargin: 8
        controller: root.controller
        key: root.key
        hint: "0"
        horizontalAlignment: TextInput.AlignRight
        keyboardType: Field.Number
    }
}
