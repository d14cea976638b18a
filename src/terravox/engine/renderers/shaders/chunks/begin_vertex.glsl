// `transformed`: the local position that deformations change before projection.
vec3 transformed = vec3( position );
