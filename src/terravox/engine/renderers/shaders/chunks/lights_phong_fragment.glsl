// Fills the Blinn-Phong record from the surface colour, the `specular` colour, `shininess` (at least 0.0001, as
// the refresh uploads it) and the specular map's strength.
BlinnPhongMaterial material;
material.diffuseColor = diffuseColor.rgb;
material.specularColor = specular;
material.specularShininess = shininess;
material.specularStrength = specularStrength;
