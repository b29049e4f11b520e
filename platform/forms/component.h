#pragma once
// The roots of the window layer's classes. A component has a name and an
// owner; the owner holds its components and destroys them with itself, which
// is the one ownership rule of the layer (a form owns its controls, the
// application owns its forms).
#include <functional>
#include <memory>
#include <string>
#include <vector>

class PropertyReader;

class TObject {
public:
    virtual ~TObject() = default;
};

// An event: the handler gets the component that raised it.
using TNotifyEvent = std::function<void(TObject* sender)>;

class TComponent : public TObject {
public:
    TComponent() = default;
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    TComponent* Owner() const { return owner_; }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(static_cast<std::size_t>(index)).get(); }
    // The owned component with this name, or null.
    TComponent* FindComponent(const std::string& name) const;

    // Takes one property of the stored description. Returns false when the
    // class has no such property; a value that does not fit throws.
    virtual bool ReadProperty(const PropertyReader& reader);

protected:
    // Takes ownership of component; it is destroyed with this owner, or by
    // DestroyComponents, last adopted first.
    TComponent& Adopt(std::unique_ptr<TComponent> component);
    void DestroyComponents();

private:
    std::string name_;
    TComponent* owner_ = nullptr;
    std::vector<std::unique_ptr<TComponent>> components_;
};
