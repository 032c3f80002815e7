// The question panel.
#include "ui/AskPanel.h"

#include <algorithm>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Painter.h"
#include "engine/Scene.h"
#include "engine/ScrollList.h"

namespace torva {

namespace {

constexpr Color kBackdrop{0.02f, 0.08f, 0.05f, 0.72f};  // the card table, darkened
constexpr Color kPanel{0.96f, 0.94f, 0.88f, 1};         // light card stock
constexpr Color kButton{0.16f, 0.42f, 0.28f, 1};        // baize green
constexpr Color kScrollBar{0.16f, 0.42f, 0.28f, 0.6f};  // the buttons' green, lighter
constexpr float kScrollBarWidth = 6;
constexpr float kPanelWidth = 560;
constexpr float kTitleTop = 16;
// The title's room for one line; a longer question grows the panel by its extra lines.
constexpr float kTitleHeight = 64;
constexpr float kTitleGap = 12;
// Free room kept above and below the title's lines, so they never touch the answers.
constexpr float kTitlePadding = 8;
// Room beside and under the waiting-room table.
constexpr float kTableMargin = 16;

}  // namespace

AskPanel::AskPanel(Node& parent, std::function<void()> playButton)
    : playButton_(std::move(playButton)) {
    root_ = &parent.Add<Node>("AskPanel");
    root_->Stretch();

    buttonBG_ = &root_->Add<Button>("buttonBG");
    buttonBG_->Stretch();
    buttonBG_->color = kBackdrop;
    // One listener for the panel's life; each question sets what it does.
    buttonBG_->onClick.Add([this] {
        if (!backdropCancel_) return;
        if (playButton_) playButton_();
        // Copied: the handler may ask a new question, which replaces the stored one.
        const std::function<void()> cancel = backdropCancel_;
        Hide();
        cancel();
    });

    imageBG_ = &root_->Add<Panel>("imageBG", kPanel);
    imageBG_->sizeDelta = {kPanelWidth, kChrome};

    title_ = &imageBG_->Add<Label>("title", std::string(), 30.0f);
    title_->SetAnchors({0.5f, 1}, {0.5f, 1});
    title_->pivot = {0.5f, 1};
    title_->sizeDelta = {kPanelWidth - 40, kTitleHeight};
    title_->anchoredPosition = {0, -kTitleTop};
    title_->bold = true;
    title_->color = {0.12f, 0.12f, 0.12f, 1};

    column_ = &imageBG_->Add<ScrollList>("content");
    column_->SetAnchors({0.5f, 1}, {0.5f, 1});
    column_->pivot = {0.5f, 1};
    column_->sizeDelta = {kPanelWidth - 40, 0};
    column_->anchoredPosition = {0, -(kTitleTop + kTitleHeight + kTitleGap)};
    // More answers than the panel shows: the bar tells that the column scrolls, and how far.
    column_->AddBar(kScrollBar, kScrollBarWidth);
    columnTop_ = column_->anchoredPosition.y;

    butobj_ = &imageBG_->Add<Button>("butobj");
    butobj_->sizeDelta = {kPanelWidth - 60, 80};
    butobj_->color = kButton;
    butobj_->label().color = Color::White();
    butobj_->SetActive(false);

    root_->SetActive(false);
}

Node& AskPanel::content() const {
    return column_->content();
}

bool AskPanel::shown() const {
    return root_->activeSelf();
}

Button& AskPanel::MakeButton(const std::string& caption, bool bold) {
    const float b = butobj_->Size().y;
    Button& button = content().Add<Button>("answer" + std::to_string(buttons_.size()), caption);
    button.SetAnchors({0.5f, 1}, {0.5f, 1});
    button.pivot = {0.5f, 1};
    // Each button keeps a little of its row free, so the answers read as separate buttons.
    constexpr float kGap = 10;
    button.sizeDelta = {butobj_->sizeDelta.x, std::max(1.0f, b - kGap)};
    button.anchoredPosition = {0, -b * static_cast<float>(buttons_.size())};
    button.color = butobj_->color;
    button.label().color = butobj_->label().color;
    button.label().fontSize = butobj_->label().fontSize;
    button.label().bold = bold;
    buttons_.push_back(&button);
    return button;
}

void AskPanel::SetAskPanel(std::function<void(int)> response, std::function<void()> cancel,
                           const std::string& title, const std::string& button_cancel,
                           const std::vector<std::string>& button_answer, BackdropTap backdrop) {
    butobj_->SetActive(false);
    for (Button* old : buttons_) old->Destroy();
    buttons_.clear();
    column_->ScrollTo(0);

    title_->text = title;
    const bool cancels = backdrop == BackdropTap::Cancels;
    backdropCancel_ = cancels ? cancel : std::function<void()>();
    if (!backdropCancel_ && cancels) backdropCancel_ = [] {};  // dismissable without a handler

    for (size_t i = 0; i < button_answer.size(); ++i) {
        Button& button = MakeButton(button_answer[i], false);
        button.onClick.Add([this, response, index = static_cast<int>(i)] {
            Hide();
            if (response) response(index);
        });
    }
    if (!button_cancel.empty()) {
        Button& button = MakeButton(button_cancel, true);
        button.onClick.Add([this, cancel] {
            Hide();
            if (cancel) cancel();
        });
    }

    const float b = butobj_->Size().y;
    const auto count = static_cast<float>(buttons_.size());
    content().SetSize({content().Size().x, b * count});
    const float visible =
        b * static_cast<float>(std::min<size_t>(buttons_.size(), kVisibleButtons));
    column_->SetSize({column_->Size().x, visible});
    column_->ScrollTo(0);  // places the bar for the new column
    panelHeight_ = visible + kChrome + FitTitle();
    columnTop_ = column_->anchoredPosition.y;
    Show();
}

float AskPanel::FitTitle() {
    const float height = std::max(kTitleHeight, title_->PreferredHeight() + 2 * kTitlePadding);
    title_->SetSize({title_->Size().x, height});
    column_->anchoredPosition.y = -(kTitleTop + height + kTitleGap);
    return height - kTitleHeight;
}

void AskPanel::UsePanelPicture() {
    // The rounded card when the painter has it; a plain light plate otherwise.
    const Painter* painter = root_->scene().TextMeasure();
    imageBG_->sprite = painter != nullptr && painter->HasImage("panel") ? "panel" : "";
}

void AskPanel::SetPlayersTable(Node* table, std::function<void()> clear) {
    if (Node* old = gameGUITable_.get()) old->SetActive(false);
    gameGUITable_ = table != nullptr ? table->Ref() : NodeRef();
    clearTable_ = std::move(clear);
    if (table == nullptr) return;
    // It lies in the panel, under the title, and goes with the panel.
    table->SetParent(*imageBG_, false);
    table->SetAnchors({0.5f, 1}, {0.5f, 1});
    table->pivot = {0.5f, 1};
    table->SetActive(false);
}

void AskPanel::ApplyLayout(float extra, float width) {
    column_->anchoredPosition.y = columnTop_ - extra;
    imageBG_->SetSize({width, panelHeight_ + extra});
}

void AskPanel::Show() {
    UsePanelPicture();
    if (Node* table = gameGUITable_.get()) table->SetActive(false);
    ApplyLayout(0, kPanelWidth);
    root_->SetSiblingIndex(-1);  // over everything else of its parent
    root_->SetActive(true);
}

void AskPanel::ShowWithPlayers() {
    Show();
    Node* table = gameGUITable_.get();
    if (table == nullptr) return;
    if (clearTable_) clearTable_();
    table->anchoredPosition = {0, columnTop_};
    table->SetActive(true);
    const Vec2 size = table->Size();
    ApplyLayout(size.y + kTableMargin, std::max(kPanelWidth, size.x + 2 * kTableMargin));
}

void AskPanel::Hide() {
    root_->SetActive(false);
    if (Node* table = gameGUITable_.get()) table->SetActive(false);
}

}  // namespace torva
