// `mvPosition`: the view-space position that fog, clipping and sizes read.
vec4 mvPosition = modelViewMatrix * vec4( transformed, 1.0 );
gl_Position = projectionMatrix * mvPosition;
