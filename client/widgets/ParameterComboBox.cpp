#include "ParameterComboBox.h"

#include "OwnCallbacks.h"
#include "ParameterNode.h"
#include "model/IDs.h"

ParameterComboBox::ParameterComboBox() = default;

ParameterComboBox::ParameterComboBox (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service)
{
    setParameter (param, std::move (service));
}

ParameterComboBox::~ParameterComboBox()
{
    OwnCallbacks::clear (*this);
    closeMenu();
}

void ParameterComboBox::setParameter (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service)
{
    // The open menu shows the items this binding is about to replace.
    closeMenu();
    ++binding;
    onChange = nullptr;
    valueListener.reset();
    valueModel.reset();
    nodeSelectedId = 0;
    clear (juce::sendNotificationAsync);
    bindingWatch.watch (param, service);

    if (!param.isValid())
        return;

    valueListener = std::make_unique<shared::PropertyListener> (
        param, shared::IDs::value, [this] (const juce::var& value) { selectNodeValue (value); }, true);

    valueModel = ParameterNode::findValueModel (param, service);

    if (valueModel == nullptr)
        return;

    const auto* values = valueModel->values.getArray();
    const auto* names = valueModel->names.getArray();

    if (values != nullptr && names != nullptr)
    {
        // Ids are value + 1, because JUCE reserves id 0 for "nothing selected". Entries beyond
        // the shorter list, and values that make no valid id, get no item.
        for (int i = 0; i < juce::jmin (values->size(), names->size()); ++i)
        {
            const auto value = ParameterNode::toInt (values->getReference (i));

            if (value && *value >= 0 && *value < std::numeric_limits<int>::max() && indexOfItemId (*value + 1) < 0)
                addItem (names->getReference (i).toString(), *value + 1);
        }
    }

    selectNodeValue (param.getProperty (shared::IDs::value));
    onChange = [this] { selectionChanged(); };
}

void ParameterComboBox::valueChangeRequest (int value)
{
    selectNodeValue (value);
}

void ParameterComboBox::selectNodeValue (const juce::var& value)
{
    const auto number = ParameterNode::toInt (value);
    nodeSelectedId = number && *number >= 0 && *number < std::numeric_limits<int>::max() ? *number + 1 : 0;
    setSelectedId (nodeSelectedId, juce::sendNotificationAsync);
}

void ParameterComboBox::selectionChanged()
{
    // Only a choice of the user is written: neither "nothing selected" (a node value outside the
    // table) nor the selection that the node itself made, whose change message arrives later.
    const auto id = getSelectedId();

    if (id == 0 || id == nodeSelectedId || valueModel == nullptr || valueListener == nullptr ||
        bindingWatch.isMissing())
        return;

    if (const auto value = ParameterNode::toInt (valueModel->constrain (id - 1)))
        valueListener->getTree().setProperty (shared::IDs::value, *value, nullptr);
}

void ParameterComboBox::showPopup()
{
    // juce::ComboBox marks its menu open (isPopupActive, which its accessibility handler reports as
    // expanded, and which hidePopup clears) only on its own way in, from a click or the return key,
    // which then calls this. A direct call, as the accessibility actions make, takes that way too.
    // juce::ComboBox opens its menu one turn after marking it open: a box disabled in between (its
    // param gone) opens none.
    if (!isEnabled())
    {
        hidePopup();
        return;
    }

    if (!isPopupActive())
    {
        juce::ComboBox::keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        return;
    }

    // juce::ComboBox's own menu, with a callback that knows which binding's items it showed.
    juce::Label* textBox = nullptr;

    for (auto* child : getChildren())
        if ((textBox = dynamic_cast<juce::Label*> (child)) != nullptr)
            break;

    if (textBox == nullptr)
    {
        jassertfalse;
        hidePopup();
        return;
    }

    auto menu = *getRootMenu();

    if (menu.getNumItems() > 0)
    {
        for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
            if (auto& item = items.getItem(); item.itemID != 0)
                item.isTicked = item.itemID == getSelectedId();
    }
    else
    {
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);
    }

    auto& look = getLookAndFeel();
    menu.setLookAndFeel (&look);
    menuShown = true;
    menu.showMenuAsync (
        look.getOptionsForComboBoxPopupMenu (*this, *textBox),
        juce::ModalCallbackFunction::create (
            [box = juce::Component::SafePointer<ParameterComboBox> (this), shownBinding = binding] (int result)
            {
                if (box != nullptr)
                    box->menuFinished (result, shownBinding);
            }));
}

void ParameterComboBox::menuFinished (int result, juce::uint32 menuBinding)
{
    menuShown = false;
    hidePopup();

    if (result == 0)
        return;

    if (menuBinding != binding)
    {
        juce::Logger::writeToLog ("Combo box \"" + getTitle() +
                                  "\": a choice made in a menu of a list replaced since is not written");
        return;
    }

    setSelectedId (result);
}

void ParameterComboBox::closeMenu()
{
    hidePopup();

    if (std::exchange (menuShown, false))
        juce::PopupMenu::dismissAllActiveMenus();
}

void ParameterComboBox::enablementChanged()
{
    if (!isEnabled())
        closeMenu();

    juce::ComboBox::enablementChanged();
}
