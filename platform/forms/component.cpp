/*
 * Keeps components in a tree of owners, filled by Adopt and emptied from the last adopted back to
 * the first.
 */
#include "component.h"

TComponent::~TComponent() { DestroyComponents(); }

// Looks at direct components only; of two with the same name, the first adopted is found.
TComponent* TComponent::FindComponent(const std::string& name) const {
    for (const auto& component : components_) {
        if (component->Name() == name) return component.get();
    }
    return nullptr;
}

bool TComponent::ReadProperty(const PropertyReader&) { return false; }

TComponent& TComponent::Adopt(std::unique_ptr<TComponent> component) {
    component->owner_ = this;
    components_.push_back(std::move(component));
    return *components_.back();
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) components_.pop_back();
}
