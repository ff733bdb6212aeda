pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The settings page: the company on the documents, its pictures, the defaults
// of new quotes and the exchange rates, in one column at most 760 wide.
// Pictures and the default currency are stored as soon as they are chosen;
// the rest with the save button (or Ctrl+S).
Page {
    id: page

    // After each save, so that the shell can redraw what depends on the settings.
    signal saved()
    signal done(var result)

    // The back hook: leaving with typed changes asks whether to store them.
    function back() {
        settingsController.backRequested()
    }

    title: "Paramètres"
    background: Rectangle {
        color: Theme.window
    }

    SettingsController {
        id: settingsController
        ui: AppUi
        onSaved: page.saved()
        onCloseRequested: page.done(undefined)
    }

    // Tab walks the whole form: the control that takes the focus is scrolled
    // into view.
    Connections {
        target: page.Window.window

        function onActiveFocusItemChanged() {
            page.reveal(page.Window.activeFocusItem)
        }
    }

    function reveal(item: Item) {
        let parentItem = item
        while (parentItem && parentItem !== form)
            parentItem = parentItem.parent
        if (!parentItem)
            return
        const top = item.mapToItem(flickable.contentItem, 0, 0).y - 16
        const bottom = top + item.height + 32
        if (top < flickable.contentY)
            flickable.contentY = Math.max(0, top)
        else if (bottom > flickable.contentY + flickable.height)
            flickable.contentY = Math.min(bottom, flickable.contentHeight) - flickable.height
    }

    PageShortcut {
        page: page
        sequence: "Ctrl+S"
        onActivated: settingsController.saveAll()
    }

    header: TitleBar {
        title: page.title

        IconButton {
            objectName: "saveButton"
            iconName: "save"
            iconColor: Theme.titleBarText
            text: "Enregistrer"
            onClicked: settingsController.saveAll()
        }
    }

    Flickable {
        id: flickable
        objectName: "settingsForm"
        anchors.fill: parent
        contentWidth: width
        contentHeight: form.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            x: (flickable.width - width) / 2
            y: 8
            width: Math.min(760, flickable.width - 32)
            spacing: 0

            SectionTitle {
                Layout.fillWidth: true
                text: "Mon entreprise (en-tête des documents)"
            }
            Repeater {
                model: [
                    { label: "Nom de l'entreprise", key: "company_name", kind: Field.Text },
                    { label: "Slogan / activité", key: "company_slogan", kind: Field.Text },
                    { label: "Adresse", key: "company_address", kind: Field.Text },
                    { label: "Téléphone(s)", key: "company_phone", kind: Field.Phone },
                    { label: "E-mail", key: "company_email", kind: Field.Email },
                    { label: "Site web", key: "company_website", kind: Field.Text }
                ]

                delegate: SettingsField {
                    required property var modelData

                    Layout.fillWidth: true
                    controller: settingsController
                    key: modelData.key
                    label: modelData.label
                    keyboardType: modelData.kind
                }
            }
            SettingsField {
                Layout.fillWidth: true
                controller: settingsController
                key: "company_legal"
                label: "Mentions légales (RCCM, Id. Nat., N° Impôt…)"
                maxLines: 2
            }

            SectionTitle {
                Layout.fillWidth: true
                text: "Images"
            }
            Repeater {
                model: settingsController.images

                delegate: SettingsImageTile {
                    required property var modelData

                    Layout.fillWidth: true
                    tile: modelData
                    onDrawClicked: settingsController.drawSignatureClicked()
                    onPickClicked: settingsController.pickImageClicked(modelData.key)
                    onRemoveClicked: settingsController.removeImage(modelData.key)
                }
            }

            SectionTitle {
                Layout.fillWidth: true
                text: "Valeurs par défaut des devis"
            }
            ComboField {
                objectName: "currencyChoice"
                Layout.fillWidth: true
                label: "Devise par défaut"
                model: settingsController.currencyOptions
                currentIndex: settingsController.currencyIndex
                onChosen: index => settingsController.chooseCurrency(index)
            }
            SettingsModeRow {
                Layout.fillWidth: true
                controller: settingsController
                label: "Main-d'œuvre"
                key: "labor_value"
                mode: settingsController.laborMode
                onModeChosen: mode => settingsController.laborMode = mode
            }
            SettingsModeRow {
                Layout.fillWidth: true
                controller: settingsController
                label: "Imprévus"
                key: "contingency_value"
                mode: settingsController.contingencyMode
                onModeChosen: mode => settingsController.contingencyMode = mode
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                SettingsField {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    controller: settingsController
                    key: "tax_label"
                    label: "Nom de la taxe (TVA…)"
                }
                SettingsField {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    controller: settingsController
                    key: "tax_percent"
                    label: "Taux %"
                    keyboardType: Field.Number
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                SettingsField {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    controller: settingsController
                    key: "validity_days"
                    label: "Validité (jours)"
                    keyboardType: Field.Number
                }
                SettingsField {
                    objectName: "paymentDays"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    controller: settingsController
                    key: "payment_days"
                    label: "Délai de paiement (jours)"
                    keyboardType: Field.Number
                }
                SettingsField {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    controller: settingsController
                    key: "quote_prefix"
                    label: "Préfixe des numéros"
                }
            }
            SettingsField {
                Layout.fillWidth: true
                controller: settingsController
                key: "payment_terms"
                label: "Conditions de paiement"
                maxLines: 2
            }
            SettingsField {
                Layout.fillWidth: true
                controller: settingsController
                key: "footer_note"
                label: "Mention en bas de page (banque, compte Mobile Money…)"
                maxLines: 2
            }

            SectionTitle {
                Layout.fillWidth: true
                text: "Taux de change (pour 1 USD)"
            }
            Label {
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                text: "Servent à convertir les prix du catalogue et des devis. Mis à jour automatiquement par ZELMAQ pour les devises publiées ; vous pouvez les corriger."
                color: Theme.mutedText
                font.pixelSize: Theme.bodySize
                wrapMode: Label.Wrap
            }
            Flow {
                objectName: "rates"
                Layout.fillWidth: true
                spacing: 8

                Repeater {
                    model: settingsController.rateCodes

                    delegate: SettingsField {
                        required property string modelData

                        width: 130
                        controller: settingsController
                        key: "rate_" + modelData
                        label: modelData
                        keyboardType: Field.Number
                    }
                }
            }

            FilledButton {
                objectName: "saveAllButton"
                Layout.fillWidth: true
                Layout.topMargin: 20
                iconName: "save"
                text: "Enregistrer les paramètres"
                onClicked: settingsController.saveAll()
            }
            SettingsBackupSection {
                Layout.fillWidth: true
                Layout.topMargin: 12
            }
            SettingsDatabaseSection {
                Layout.fillWidth: true
                Layout.topMargin: 12
            }
            Label {
                objectName: "footer"
                Layout.fillWidth: true
                Layout.topMargin: 20
                text: settingsController.versionLine + "\n" + settingsController.makerWebsite
                horizontalAlignment: Text.AlignHCenter
                color: Theme.mutedText
                font.pixelSize: Theme.smallSize
            }
        }
    }
}
