#pragma once
// The device's accelerometer, held by the director. This platform has no
// such device: the holder keeps the delegate the game sets and never
// reports a reading.

namespace cocos2d {

struct CCAcceleration {
    double x;
    double y;
    double z;
    double timestamp;
};

class CCAccelerometerDelegate {
public:
    virtual ~CCAccelerometerDelegate() {}
    virtual void didAccelerate(CCAcceleration* pAccelerationValue) = 0;
};

class CCAccelerometer {
public:
    CCAccelerometer() : m_pDelegate(nullptr) {}
    CCAccelerometer(const CCAccelerometer&) = delete;
    CCAccelerometer& operator=(const CCAccelerometer&) = delete;

    // Not owned; null stops the readings (there are none here anyway).
    void setDelegate(CCAccelerometerDelegate* pDelegate) { m_pDelegate = pDelegate; }
    CCAccelerometerDelegate* getDelegate() const { return m_pDelegate; }

private:
    CCAccelerometerDelegate* m_pDelegate;
};

}  // namespace cocos2d
