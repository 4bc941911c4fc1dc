#pragma once
// What a page's mini-game offers the content loader: its speed, which the loader raises on the
// page that plays the game big. The gift-catching game ("SantaGame") implements it.
namespace app {

class IGameSpeed {
  public:
    virtual ~IGameSpeed() = default;
    virtual float GetSpeed() const = 0;
    virtual void SetSpeed(float speed) = 0;
};

} // namespace app
