#include "model/Superpose.h"

#include <Eigen/Dense>

namespace {

Eigen::Vector3d ToEigen(const RVector3& v) { return {v.x, v.y, v.z}; }

Eigen::Vector3d Centre(const std::vector<RVector3>& points)
{
    Eigen::Vector3d sum = Eigen::Vector3d::Zero();
    for (const RVector3& p : points) sum += ToEigen(p);
    return sum / static_cast<double>(points.size());
}

} // namespace

RMatrix33 BestRotation(const std::vector<RVector3>& from, const std::vector<RVector3>& to)
{
    if (from.size() != to.size() || from.size() < 2) return RMatrix33::Create(1.0);
    const Eigen::Vector3d cFrom = Centre(from), cTo = Centre(to);
    Eigen::Matrix3d covariance = Eigen::Matrix3d::Zero();
    for (size_t i = 0; i < from.size(); ++i)
        covariance += (ToEigen(from[i]) - cFrom) * (ToEigen(to[i]) - cTo).transpose();
    const Eigen::JacobiSVD<Eigen::Matrix3d> svd(covariance, Eigen::ComputeFullU | Eigen::ComputeFullV);
    // A reflection fits a planar set as well as a rotation; flip the weakest axis to stay proper.
    Eigen::Matrix3d sign = Eigen::Matrix3d::Identity();
    if ((svd.matrixV() * svd.matrixU().transpose()).determinant() < 0) sign(2, 2) = -1;
    const Eigen::Matrix3d r = svd.matrixV() * sign * svd.matrixU().transpose();
    return RMatrix33::Create(r(0, 0), r(0, 1), r(0, 2), r(1, 0), r(1, 1), r(1, 2), r(2, 0), r(2, 1), r(2, 2));
}
